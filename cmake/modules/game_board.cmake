# The board: the level controller and its systems (spawning, motion, shooter, shots, matching,
# bonuses, outcome, modes), the board builder, the ball and bonus kinds table and the board's
# tutorial prompts (src/board/tutorial).
pellix_module(game_board DIRS src/board
    DEPS game_balls game_data game_difficulty game_life engine_scene engine_path engine_render engine_input
    engine_resources engine_loc engine_anim services game_ui)
list(APPEND PELLIX_APP_LIBS game_board)

# The harness every board test and benchmark uses: builds a board from a level fixture, steps
# frames, scripts touches and checks the board's invariants.
# It opens the board's popups, as the game does, so it links the board's presentation too.
pellix_test_library(board_test_harness DIRS tests/board/harness DEPS game_board game_screen)

pellix_tests(test_board DIRS tests/board
    EXCLUDE tests/board/harness tests/board/alloc tests/board/shots_alloc
    DEPS board_test_harness levelgen_core game_app)
if(TARGET test_board AND PELLIX_SANITIZE)
    # The soak plays fewer boards under the sanitizers.
    target_compile_definitions(test_board PRIVATE PELLIX_SHOTS_SANITIZED=1)
endif()
# The steady-state frame allocates nothing: binaries of their own, as they replace operator new.
pellix_tests(test_board_alloc DIRS tests/board/alloc DEPS board_test_harness COUNTING_NEW)
pellix_tests(test_shots_alloc DIRS tests/board/shots_alloc DEPS board_test_harness COUNTING_NEW
    UNSANITIZED)
pellix_tests(test_balls DIRS tests/balls DEPS game_board)

pellix_bench(bench_board SRCS bench/board_*.cpp DEPS board_test_harness)
pellix_bench(bench_shots SRCS bench/shots_*.cpp DEPS board_test_harness game_app)
