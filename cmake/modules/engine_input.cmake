# First-touch input, the back key, pause and focus; the scripted backend for tests.
pellix_module(engine_input DIRS src/engine/input DEPS engine_core)
pellix_tests(test_engine_input DIRS tests/engine/input DEPS engine_input)
