# Board play: the level controller, balls and their pool, the board builder, the difficulty
# rating.
pellix_module(game_board DIRS src/board src/balls src/difficulty
    DEPS game_data engine_scene engine_path engine_render engine_input engine_resources
    services game_ui)
list(APPEND PELLIX_APP_LIBS game_board)

if(PELLIX_TESTS)
    # The harness every board test uses: builds a board from a level fixture, steps frames,
    # scripts touches and checks the board's invariants.
    file(GLOB board_harness_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/board/harness/*.cpp)
    if(board_harness_srcs)
        add_library(board_test_harness STATIC ${board_harness_srcs})
        target_include_directories(board_test_harness PUBLIC ${CMAKE_SOURCE_DIR}/tests)
        # The harness opens the board's popups, as the game does.
        target_link_libraries(board_test_harness PUBLIC game_board game_screen)

        file(GLOB board_test_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/board/*.cpp)
        add_executable(test_board ${board_test_srcs})
        target_link_libraries(test_board PRIVATE board_test_harness GTest::gtest GTest::gmock
            GTest::gtest_main)
        gtest_discover_tests(test_board DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "PELLIX_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")

        # Counts heap allocations by replacing the global operator new, so it has a binary of
        # its own.
        file(GLOB board_alloc_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/board/alloc/*.cpp)
        if(board_alloc_srcs)
            add_executable(test_board_alloc ${board_alloc_srcs}
                ${CMAKE_SOURCE_DIR}/tests/support/CountingNew.cpp)
            target_include_directories(test_board_alloc PRIVATE ${CMAKE_SOURCE_DIR}/tests)
            target_link_libraries(test_board_alloc PRIVATE board_test_harness GTest::gtest
                GTest::gtest_main)
            gtest_discover_tests(test_board_alloc DISCOVERY_TIMEOUT 60)
        endif()
    endif()
endif()

if(PELLIX_BENCH)
    file(GLOB board_bench_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/board_*.cpp)
    if(board_bench_srcs)
        add_executable(bench_board ${board_bench_srcs}
            ${CMAKE_SOURCE_DIR}/tests/board/harness/BoardHarness.cpp)
        target_include_directories(bench_board PRIVATE ${CMAKE_SOURCE_DIR}/tests)
        target_link_libraries(bench_board PRIVATE game_board game_screen benchmark::benchmark
            benchmark::benchmark_main)
    endif()
endif()
