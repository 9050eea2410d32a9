# Audio channels: sound plays through our own mixer on SDL's audio device.
pkg_check_modules(PELLIX_SDL2_AUDIO REQUIRED IMPORTED_TARGET sdl2)
pellix_module(engine_audio DIRS src/engine/audio DEPS engine_resources PkgConfig::PELLIX_SDL2_AUDIO
    ${CMAKE_DL_LIBS})
list(APPEND PELLIX_APP_LIBS engine_audio)
pellix_tests(test_engine_audio DIRS tests/engine/audio DEPS engine_audio)
if(TARGET test_engine_audio)
    add_dependencies(test_engine_audio sound)
endif()
