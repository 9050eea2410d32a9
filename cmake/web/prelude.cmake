# The browser build's view of its libraries: everything comes from build/web-deps/prefix
# (scripts/web/build-deps.sh), nothing from the host's /usr.
if(NOT PELLIX_WEB_PREFIX)
    message(FATAL_ERROR "PELLIX_WEB_PREFIX (the built web libraries) is not set: use make web")
endif()
set(PELLIX_TESTS OFF CACHE BOOL "" FORCE)
set(PELLIX_BENCH OFF CACHE BOOL "" FORCE)
# Header-only, copied into the prefix.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${PELLIX_WEB_PREFIX}/include)
# The tools, the servers, the editor and the Android bridge are not in the game.
set(PELLIX_WEB_SKIPPED_MODULES services_jni game_editor levelgen_core server_core editor_core)
# The standard headers Debian's emscripten library lacks (cmake/web/include).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web/include)
# The routines' coroutines hand over with symmetric transfer, a tail call in WebAssembly
# (supported by every browser the page is for).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
