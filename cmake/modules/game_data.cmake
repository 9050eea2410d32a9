# Designer and player records, the save, the settings and the audio manager (src/data and
# src/settings). The two folders share a library while SaveManager reads the installed settings
# (see scripts/layering-allow.txt).
pellix_module(game_data DIRS src/data src/settings
    DEPS engine_core engine_io engine_resources engine_audio engine_loc engine_scene)
list(APPEND PELLIX_APP_LIBS game_data)

pellix_tests(test_data DIRS tests/data DEPS game_data)
pellix_tests(test_settings DIRS tests/settings DEPS game_data)
if(TARGET test_settings)
    # The asset checks look at the generated folder.
    add_dependencies(test_settings art sound)
endif()
pellix_bench(bench_save SRCS bench/save_*.cpp DEPS game_data)
