# Lives: the heart display and the life popup as logic (widgets bind to the fields they keep),
# the popup's layout (src/life/ui), and the tests of the life rules and of the difficulty grade.
pellix_module(game_life DIRS src/life
    DEPS game_data engine_scene engine_loc engine_render services game_ui)
list(APPEND PELLIX_APP_LIBS game_life)

pellix_tests(test_life DIRS tests/life DEPS game_life)

if(PELLIX_TESTS)
    # The grade's source lives in the board module; it is compiled in here on its own so these
    # tests do not wait on the rest of the board.
    file(GLOB difficulty_test_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/difficulty/*.cpp)
    if(difficulty_test_srcs)
        add_executable(test_difficulty ${difficulty_test_srcs}
            ${CMAKE_SOURCE_DIR}/src/difficulty/RatePerformance.cpp)
        target_include_directories(test_difficulty PRIVATE ${CMAKE_SOURCE_DIR}/tests)
        target_link_libraries(test_difficulty PRIVATE game_data engine_scene GTest::gtest
            GTest::gtest_main)
        gtest_discover_tests(test_difficulty DISCOVERY_TIMEOUT 60)
    endif()
endif()
