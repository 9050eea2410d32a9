# The board on screen (src/boardview): the looks of the board scene, its bars and effects, its
# popups (win, lose, last chance, pause, quit confirmation, clock). Its window and screenshot runs
# are the composition root's (src/app).
pellix_module(game_screen DIRS src/boardview
    DEPS game_board game_life game_ui engine_render engine_audio engine_loc game_data services_ui)
list(APPEND PELLIX_APP_LIBS game_screen)

pellix_tests(test_boardview DIRS tests/boardview EXCLUDE tests/boardview/alloc DEPS game_screen)
pellix_tests(test_boardview_alloc DIRS tests/boardview/alloc DEPS game_screen COUNTING_NEW
    UNSANITIZED)
pellix_bench(bench_screen SRCS bench/screen_*.cpp DEPS game_screen engine_sdl)

# Renders the board screenshots of docs/screenshots (a tool, not part of the game) through the
# board run of the composition root.
pellix_tool(pellix-shots SRCS tools/screenshots/BoardShots.cpp DEPS game_app)
