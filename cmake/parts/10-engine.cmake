pellix_module(engine_core DIRS src/engine/core DEPS Threads::Threads)
pellix_module(engine_input DIRS src/engine/input DEPS engine_core)
pellix_module(engine_scene DIRS src/engine/scene DEPS engine_core engine_input)
pellix_module(engine_path DIRS src/engine/path DEPS engine_core)
pellix_module(engine_io DIRS src/engine/io DEPS engine_core nlohmann_json::nlohmann_json SQLite::SQLite3)

pellix_tests(test_engine_core DIRS tests/engine/core DEPS engine_core)
pellix_tests(test_engine_input DIRS tests/engine/input DEPS engine_input)
pellix_tests(test_engine_scene DIRS tests/engine/scene DEPS engine_scene)
pellix_tests(test_engine_path DIRS tests/engine/path DEPS engine_path)
pellix_tests(test_engine_io DIRS tests/engine/io DEPS engine_io)

pellix_bench(bench_path SRCS bench/path_*.cpp DEPS engine_path)
pellix_bench(bench_engine SRCS bench/engine_*.cpp DEPS engine_scene)
