# Local events (src/liveops): the designers' weekly calendar, the periods, counting from the
# board's outcome, the claims; progress is kept in the player record.
pellix_module(game_liveops DIRS src/liveops EXCLUDE src/liveops/ui DEPS game_data services engine_scene)
list(APPEND PELLIX_APP_LIBS game_liveops)
pellix_tests(test_liveops DIRS tests/liveops EXCLUDE tests/liveops/ui DEPS game_liveops)
