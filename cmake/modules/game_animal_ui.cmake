# The animal screens (src/animal/ui): the pet-download popup and its small progress bar, the
# unlock scene "NewAnimal" and the puppet figure the home screen and the picker show. The
# animal manager they ask lives in its own library. Their tests run over the home screen
# (tests/menu).
pellix_module(game_animal_ui DIRS src/animal/ui
    DEPS pellix_animal game_economy game_ui game_data services engine_anim engine_render engine_scene
    engine_loc)
list(APPEND PELLIX_APP_LIBS game_animal_ui)

# Renders the animal screens (the home screen's animal, the picker, the pet-download popup, the
# unlock scene) for docs/screenshots/animals (a tool, not the game), with the built bundles.
pellix_tool(pellix-animal-shots SRCS tools/animalshots/AnimalShots.cpp DEPS game_app)
if(TARGET pellix-animal-shots)
    target_compile_definitions(pellix-animal-shots PRIVATE
        PELLIX_BUNDLE_DIR="${CMAKE_BINARY_DIR}/bundles/pellix/android/animals")
endif()

# Peak memory of the game offscreen with the Tiger on the home screen and riding a board, each
# place in a child process, against a bare offscreen screen.
pellix_bench(bench_game_rss SRCS bench/game_rss.cpp DEPS game_app)
if(TARGET bench_game_rss)
    target_compile_definitions(bench_game_rss PRIVATE
        PELLIX_BUNDLE_DIR="${CMAKE_BINARY_DIR}/bundles/pellix/android/animals")
endif()
