# The balls: one pooled ball, its pool, the bonus markers and the chain context every ball reads
# the board through, and the board's event buffer. Needs only the engine.
pellix_module(game_balls DIRS src/balls DEPS engine_scene engine_path engine_render engine_core)
list(APPEND PELLIX_APP_LIBS game_balls)
