# Level content: the crossing search the level editor shares (namespace PellixEditor), the level
# generator that writes data/levels/, and the checks on the shipped level table.
pellix_module(game_editor DIRS src/editor DEPS engine_path game_data)

# The generator's shapes, rules and checks are a library so the level tests can use the same
# framing and spacing checks the generator applies.
file(GLOB levelgen_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/levelgen/*.cpp)
list(REMOVE_ITEM levelgen_srcs ${CMAKE_SOURCE_DIR}/tools/levelgen/main.cpp)
add_library(levelgen_core STATIC ${levelgen_srcs})
target_include_directories(levelgen_core PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(levelgen_core PUBLIC game_editor game_data)

add_executable(levelgen ${CMAKE_SOURCE_DIR}/tools/levelgen/main.cpp)
target_link_libraries(levelgen PRIVATE levelgen_core)

if(PELLIX_TESTS)
    # tests/levels/*.cpp need only the data and the generator; tests/levels/board/ builds each
    # shipped level with the board itself, so it comes with the board's test harness.
    file(GLOB levels_test_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/levels/*.cpp)
    add_executable(test_levels ${levels_test_srcs})
    target_include_directories(test_levels PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(test_levels PRIVATE levelgen_core game_editor game_data GTest::gtest
        GTest::gmock GTest::gtest_main)
    gtest_discover_tests(test_levels DISCOVERY_TIMEOUT 60)
    file(GLOB levels_board_test_srcs CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/tests/levels/board/*.cpp)
    if(TARGET board_test_harness AND levels_board_test_srcs)
        add_executable(test_levels_board ${levels_board_test_srcs})
        target_link_libraries(test_levels_board PRIVATE board_test_harness levelgen_core
            GTest::gtest GTest::gtest_main)
        gtest_discover_tests(test_levels_board DISCOVERY_TIMEOUT 60)
    endif()
endif()

# The balancing tool plays levels through the board's bot, so it exists only with the board.
if(TARGET game_board)
    add_executable(pellix-sim ${CMAKE_SOURCE_DIR}/tools/levelgen/sim/PellixSim.cpp)
    target_link_libraries(pellix-sim PRIVATE levelgen_core game_board)
endif()

if(PELLIX_TESTS)
    add_test(NAME levelgen_cli COMMAND ${CMAKE_COMMAND} -DLEVELGEN=$<TARGET_FILE:levelgen>
        -DWORK=${CMAKE_BINARY_DIR}/levelgen_cli -P ${CMAKE_SOURCE_DIR}/tests/levels/levelgen_cli.cmake)
endif()
