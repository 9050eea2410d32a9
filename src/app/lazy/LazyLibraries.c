/* The window libraries (SDL2, SDL2_ttf and everything they pull in: X11, Wayland, PulseAudio,
 * FreeType, ...) are opened on the game's first call into them instead of when the process
 * starts: loading them cost the headless player more time than playing a level. Each library
 * function is a stub (lazy_stubs.S, generated from the libraries' exported symbols) that jumps
 * through its slot; an empty slot is filled here. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

#include "lazy_table.h"

void* pellix_lazy_slots[PELLIX_LAZY_COUNT];

static void* Library(int lib) {
    static void* handles[PELLIX_LAZY_LIBRARIES];
    void* h = __atomic_load_n(&handles[lib], __ATOMIC_ACQUIRE);
    if (h) return h;
    h = dlopen(pellix_lazy_library_names[lib], RTLD_NOW | RTLD_GLOBAL);
    if (!h) {
        fprintf(stderr, "pellix: cannot load %s: %s\n", pellix_lazy_library_names[lib], dlerror());
        abort();
    }
    __atomic_store_n(&handles[lib], h, __ATOMIC_RELEASE);
    return h;
}

/* Called by the stubs with every argument register saved; returns the function to jump to.
 * Two threads racing here both store the same address. */
void* pellix_lazy_resolve(unsigned long index) {
    void* f = dlsym(Library(pellix_lazy_library_of[index]), pellix_lazy_names[index]);
    if (!f) {
        fprintf(stderr, "pellix: %s has no %s\n",
                pellix_lazy_library_names[pellix_lazy_library_of[index]], pellix_lazy_names[index]);
        abort();
    }
    __atomic_store_n(&pellix_lazy_slots[index], f, __ATOMIC_RELEASE);
    return f;
}
