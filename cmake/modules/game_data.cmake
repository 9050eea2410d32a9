# Designer and player records, the save, the settings and the audio manager (src/data and
# src/settings). One library: settings builds on data (the save's rules), and the save's rules are
# installed with the settings.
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
