# The designers' side of the levels (namespace PellixEditor): the track of a level file and the
# crossing search the level generator shares.
pellix_module(game_editor DIRS src/editor DEPS engine_path game_data)
# The crossing tests compare against the generator's geometry.
pellix_tests(test_editor DIRS tests/editor DEPS game_editor levelgen_core)
