# The tournament (src/events/tournament): a star race against generated bots, its stored record,
# the ranking, the reward tiers and the claim.
pellix_module(game_tournament DIRS src/events EXCLUDE src/events/tournament/ui DEPS game_liveops game_data services engine_scene)
list(APPEND PELLIX_APP_LIBS game_tournament)
pellix_tests(test_tournament DIRS tests/events EXCLUDE tests/events/ui DEPS game_tournament engine_io)
