// Entry point. The command-line surface grows with the game; see README.md.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::puts("pellix: starting");
    return 0;
}
