# The designers' side of the levels (namespace PellixEditor): the track of a level file and the
# crossing search the level generator shares.
pellix_module(game_editor DIRS src/editor DEPS engine_path game_data)
# Its tests (the crossing search among them) are the editor program's: cmake/modules/editor_core.
