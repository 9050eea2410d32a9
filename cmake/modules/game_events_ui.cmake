# The screens of the local events (src/liveops/ui: the event popup, the home widget view) and of
# the tournament (src/events/tournament/ui: the home icon, the ranked list, the reward panel),
# kept out of their logic libraries so those stay free of drawing.
pellix_module(game_liveops_ui DIRS src/liveops/ui
    DEPS game_liveops game_ui game_data engine_render engine_scene engine_loc)
list(APPEND PELLIX_APP_LIBS game_liveops_ui)
pellix_module(game_tournament_ui DIRS src/events/tournament/ui
    DEPS game_tournament game_liveops_ui game_ui engine_render engine_scene engine_loc)
list(APPEND PELLIX_APP_LIBS game_tournament_ui)
pellix_tests(test_events_ui DIRS tests/liveops/ui tests/events/ui
    DEPS game_tournament_ui game_liveops_ui engine_io ENV SDL_VIDEODRIVER=dummy)

# Renders the event and tournament popups for docs/screenshots/events (a tool, not the game).
pellix_tool(pellix-event-shots SRCS tools/eventshots/EventShots.cpp DEPS game_tournament_ui game_liveops_ui engine_io)
