# Lives: the heart display and the life popup as logic (widgets bind to the fields they keep) and
# the popup's layout (src/life/ui).
pellix_module(game_life DIRS src/life
    DEPS game_data engine_scene engine_loc engine_render services game_ui)
list(APPEND PELLIX_APP_LIBS game_life)
pellix_tests(test_life DIRS tests/life DEPS game_life)
