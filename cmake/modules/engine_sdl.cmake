# The platforms: the Platform interface with the one frame loop, the SDL window and input
# backend, and the headless one.
pellix_module(engine_sdl DIRS src/engine/platform DEPS engine_render engine_io PkgConfig::PELLIX_SDL2)
list(APPEND PELLIX_APP_LIBS engine_sdl)
pellix_tests(test_engine_platform DIRS tests/engine/platform DEPS engine_sdl)
