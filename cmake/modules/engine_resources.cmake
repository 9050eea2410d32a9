# The package reader (engine::Assets) and where data files and the build-time art and sound are
# found on disk at run time.
pellix_module(engine_resources DIRS src/engine/resources DEPS engine_core)
list(APPEND PELLIX_APP_LIBS engine_resources)
pellix_tests(test_engine_resources DIRS tests/engine/resources DEPS engine_resources)
