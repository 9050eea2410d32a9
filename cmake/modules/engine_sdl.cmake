# The platforms: the SDL window, input backend and frame runner, and the headless one.
pellix_module(engine_sdl DIRS src/engine/platform DEPS engine_render PkgConfig::PELLIX_SDL2)
list(APPEND PELLIX_APP_LIBS engine_sdl)
