# Shooting and matching: its code lives in the game_board module (src/board, src/balls); this
# part declares its tests, the soak and the benchmarks.
if(PELLIX_TESTS AND TARGET board_test_harness)
    file(GLOB shots_test_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/shots/*.cpp)
    if(shots_test_srcs)
        add_executable(test_shots ${shots_test_srcs})
        target_include_directories(test_shots PRIVATE ${CMAKE_SOURCE_DIR}/tests)
        target_link_libraries(test_shots PRIVATE board_test_harness GTest::gtest GTest::gmock
            GTest::gtest_main)
        if(PELLIX_SANITIZE)
            # The soak plays fewer boards under the sanitizers.
            target_compile_definitions(test_shots PRIVATE PELLIX_SHOTS_SANITIZED=1)
        endif()
        gtest_discover_tests(test_shots DISCOVERY_TIMEOUT 60)
    endif()
    # Counts heap allocations by replacing the global operator new: a binary of its own.
    file(GLOB shots_alloc_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/shots/alloc/*.cpp)
    if(shots_alloc_srcs AND NOT PELLIX_SANITIZE)
        add_executable(test_shots_alloc ${shots_alloc_srcs}
            ${CMAKE_SOURCE_DIR}/tests/support/CountingNew.cpp)
        target_include_directories(test_shots_alloc PRIVATE ${CMAKE_SOURCE_DIR}/tests)
        target_link_libraries(test_shots_alloc PRIVATE board_test_harness GTest::gtest
            GTest::gtest_main)
        gtest_discover_tests(test_shots_alloc DISCOVERY_TIMEOUT 60)
    endif()
endif()

if(PELLIX_BENCH)
    file(GLOB shots_bench_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/shots_*.cpp)
    if(shots_bench_srcs)
        add_executable(bench_shots ${shots_bench_srcs}
            ${CMAKE_SOURCE_DIR}/tests/board/harness/BoardHarness.cpp)
        target_include_directories(bench_shots PRIVATE ${CMAKE_SOURCE_DIR}/tests)
        target_link_libraries(bench_shots PRIVATE game_board game_screen benchmark::benchmark
            benchmark::benchmark_main)
    endif()
endif()

if(PELLIX_TESTS)
    # The command-line surface the tools rely on: one JSON line with the result of a bot game.
    add_test(NAME headless_autoplay
        COMMAND pellix --headless --level 1 --seed 1 --autoplay --json)
    set_tests_properties(headless_autoplay PROPERTIES PASS_REGULAR_EXPRESSION
        "^{\"level\":1,\"won\":true,\"score\":[0-9]+,\"stars\":[1-3],\"shots\":[0-9]+,\"frames\":[0-9]+,\"gameSeconds\":[0-9.]+,\"record\":1}")
endif()
