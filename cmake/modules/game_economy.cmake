# The economy around the board: the reward popup and the grant bookkeeping (src/rewards), the
# star and pet chests with the star animation (src/chest), the daily wheel (src/dailygift) and
# the pre-level popup (src/prelevel). The home screen calls their entry points.
pellix_module(game_economy DIRS src/rewards src/chest src/dailygift src/prelevel
    DEPS game_ui game_data services engine_render engine_loc engine_scene)
list(APPEND PELLIX_APP_LIBS game_economy)
pellix_tests(test_economy DIRS tests/economy DEPS game_economy)

# Renders the economy's popups over the home screen for docs/screenshots/economy (a tool).
pellix_tool(pellix-economy-shots SRCS tools/economyshots/EconomyShots.cpp DEPS game_economy game_app)
