# The game's UI kit (namespace pellix::ui): the popup builder, buttons, labels, cards, counters,
# scroll lists and reward cards every screen is built from. It needs only the engine, so every
# layer that shows something (services' consent popup, lives, the board, the home screen) may
# use it.
pellix_module(game_ui DIRS src/ui DEPS engine_render engine_loc engine_scene engine_input)
list(APPEND PELLIX_APP_LIBS game_ui)

pellix_tests(test_ui DIRS tests/ui DEPS game_ui)
