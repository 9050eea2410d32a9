# Finds data files and the build-time art and sound at run time.
pellix_module(engine_resources DIRS src/engine/resources DEPS engine_core)
list(APPEND PELLIX_APP_LIBS engine_resources)
