# The difficulty grade: how a level went for the player, read by the board.
pellix_module(game_difficulty DIRS src/difficulty DEPS game_data engine_scene)
pellix_tests(test_difficulty DIRS tests/difficulty DEPS game_difficulty)
