# World renderers, camera, textures, fonts and the UI canvas: src/engine/render and src/engine/ui
# include each other, so they are one library. It draws through SDL's renderer but needs no
# display: offscreen drawing uses SDL's software renderer on a surface.
pkg_check_modules(PELLIX_SDL2 REQUIRED IMPORTED_TARGET sdl2)
# Pictures are PNG only, read and written with libpng directly.
pkg_check_modules(PELLIX_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(PELLIX_SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)

pellix_module(engine_render DIRS src/engine/render src/engine/ui
    DEPS engine_scene engine_input engine_resources PkgConfig::PELLIX_SDL2_TTF
    PkgConfig::PELLIX_PNG PkgConfig::PELLIX_SDL2)
list(APPEND PELLIX_APP_LIBS engine_render)

pellix_tests(test_engine_render DIRS tests/engine/render tests/engine/ui DEPS engine_sdl engine_render)
pellix_bench(bench_render SRCS bench/render_frame*.cpp DEPS engine_sdl engine_render)
# The start-up comparison runs the game binary beside a bare SDL program.
pellix_bench(bench_render_bare PLAIN SRCS bench/render_startup_bare.cpp DEPS PkgConfig::PELLIX_SDL2)
if(TARGET bench_render)
    target_compile_definitions(bench_render PRIVATE PELLIX_BIN="$<TARGET_FILE:pellix>"
        BARE_BIN="$<TARGET_FILE:bench_render_bare>")
    add_dependencies(bench_render pellix bench_render_bare)
endif()
