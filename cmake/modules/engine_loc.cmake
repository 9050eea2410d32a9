# The localisation table.
pellix_module(engine_loc DIRS src/engine/loc DEPS engine_io engine_resources)
list(APPEND PELLIX_APP_LIBS engine_loc)
pellix_tests(test_engine_loc DIRS tests/engine/loc DEPS engine_loc)
