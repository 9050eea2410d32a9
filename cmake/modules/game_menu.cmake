# The "Menu" scene (the home screen, its popups, widgets and navigation), the "FirstOpen" scene,
# and the registration of the game's scenes.
pellix_module(game_menu DIRS src/menu src/firstopen src/home
    DEPS game_board game_life game_screen game_economy game_animal_ui game_liveops services_ui
    engine_render
    engine_loc game_data)
list(APPEND PELLIX_APP_LIBS game_menu)

# Renders the flow's popups for docs/screenshots (a tool, not part of the game) through the game
# run of the composition root.
pellix_tool(pellix-flow-shots SRCS tools/flowshots/FlowShots.cpp DEPS game_app)

pellix_tests(test_menu DIRS tests/menu DEPS game_menu engine_sdl game_app)
