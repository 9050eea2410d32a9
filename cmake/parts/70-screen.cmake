# The board on screen: the looks of the board scene, its bars and effects, its popups (win, lose,
# last chance, pause, quit confirmation, clock), and the window and screenshot runs of the board.
pellix_module(game_screen DIRS src/boardview
    DEPS game_board game_life game_ui engine_render engine_sdl engine_audio engine_loc game_data
    services_ui)
list(APPEND PELLIX_APP_LIBS game_screen)

if(PELLIX_TESTS)
    file(GLOB screen_test_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/screen/*.cpp)
    if(screen_test_srcs)
        add_executable(test_screen ${screen_test_srcs})
        target_link_libraries(test_screen PRIVATE game_screen GTest::gtest GTest::gtest_main)
        gtest_discover_tests(test_screen DISCOVERY_TIMEOUT 60)
    endif()
    # Counts heap allocations by replacing the global operator new, so it has a binary of its own.
    file(GLOB screen_alloc_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/screen/alloc/*.cpp)
    if(screen_alloc_srcs AND NOT PELLIX_SANITIZE)
        add_executable(test_screen_alloc ${screen_alloc_srcs}
            ${CMAKE_SOURCE_DIR}/tests/support/CountingNew.cpp)
        target_include_directories(test_screen_alloc PRIVATE ${CMAKE_SOURCE_DIR}/tests)
        target_link_libraries(test_screen_alloc PRIVATE game_screen GTest::gtest GTest::gtest_main)
        gtest_discover_tests(test_screen_alloc DISCOVERY_TIMEOUT 60)
    endif()
endif()

if(PELLIX_BENCH)
    file(GLOB screen_bench_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/screen_*.cpp)
    if(screen_bench_srcs)
        add_executable(bench_screen ${screen_bench_srcs})
        target_link_libraries(bench_screen PRIVATE game_screen benchmark::benchmark
            benchmark::benchmark_main)
    endif()
endif()

# Renders the board screenshots of docs/screenshots (a tool, not part of the game).
add_executable(pellix-shots ${CMAKE_SOURCE_DIR}/tools/screenshots/BoardShots.cpp)
target_link_libraries(pellix-shots PRIVATE game_screen)
if(TARGET art)
    add_dependencies(pellix-shots art)
endif()
