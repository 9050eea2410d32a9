# Vectors, quaternions, colours, Random, rounding, number parsing, Time and Clock.
pellix_module(engine_core DIRS src/engine/core DEPS Threads::Threads)
pellix_tests(test_engine_core DIRS tests/engine/core DEPS engine_core)
