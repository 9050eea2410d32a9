pellix_module(game_data DIRS src/data src/settings DEPS engine_core engine_io engine_resources)
pellix_tests(test_data DIRS tests/data DEPS game_data)
pellix_bench(bench_save SRCS bench/save_*.cpp DEPS game_data)
list(APPEND PELLIX_APP_LIBS game_data)
