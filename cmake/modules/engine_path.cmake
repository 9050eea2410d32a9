# The Bezier path library: cubic segments in x-z and the vertex path.
pellix_module(engine_path DIRS src/engine/path DEPS engine_core)
pellix_tests(test_engine_path DIRS tests/engine/path DEPS engine_path)
pellix_bench(bench_path SRCS bench/path_*.cpp DEPS engine_path)
