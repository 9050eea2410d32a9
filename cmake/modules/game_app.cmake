# The composition root (src/app): the modes of the command line over the one frame loop, the
# platform made for each run and the package reader installed, as a library so the tools and
# tests run the same modes; main.cpp alone makes the game binary (cmake/parts/90-app.cmake).
pellix_module(game_app DIRS src/app EXCLUDE src/app/main.cpp
    DEPS game_shop_ui game_menu game_animal_ui pellix_animal_bundle PkgConfig::PELLIX_BUNDLE_SODIUM
    game_screen game_liveops_ui
    game_tournament_ui game_board game_data pellix_animal
    engine_sdl engine_scene engine_path engine_io
    engine_core)

pellix_tests(test_app DIRS tests/app DEPS game_app)
