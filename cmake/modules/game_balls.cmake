# The balls: one pooled ball, its pool, the bonus markers and the chain context every ball reads
# the board through, and the board's event buffer. Needs only the engine.
pellix_module(game_balls DIRS src/balls DEPS engine_scene engine_path engine_render engine_core)
list(APPEND PELLIX_APP_LIBS game_balls)
# The batched roll's square roots become vector instructions only where errno is not set for
# them (its roots are of positive numbers; the results are the same).
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/balls/RollBatch.cpp PROPERTIES COMPILE_OPTIONS -fno-math-errno)
