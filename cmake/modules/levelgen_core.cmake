# The level generator (tools/levelgen) that writes data/levels/: its shapes, rules and checks are a
# library so the level tests apply the same framing and spacing checks; the levelgen program and
# the balancing tool are built on it.
pellix_module(levelgen_core DIRS tools/levelgen EXCLUDE tools/levelgen/main.cpp tools/levelgen/sim
    DEPS game_editor game_data)
target_include_directories(levelgen_core PUBLIC ${CMAKE_SOURCE_DIR}/tools)

add_executable(levelgen ${CMAKE_SOURCE_DIR}/tools/levelgen/main.cpp)
target_link_libraries(levelgen PRIVATE levelgen_core)
# The balancing tool plays levels through the board's bot.
add_executable(pellix-sim ${CMAKE_SOURCE_DIR}/tools/levelgen/sim/PellixSim.cpp
    ${CMAKE_SOURCE_DIR}/tools/levelgen/sim/EconomyRun.cpp)
target_link_libraries(pellix-sim PRIVATE levelgen_core game_app game_economy)

# The generator and the checks on the shipped level table.
pellix_tests(test_levelgen DIRS tests/tools/levelgen DEPS levelgen_core)
if(PELLIX_TESTS)
    add_test(NAME levelgen_cli COMMAND ${CMAKE_COMMAND} -DLEVELGEN=$<TARGET_FILE:levelgen>
        -DWORK=${CMAKE_BINARY_DIR}/levelgen_cli
        -P ${CMAKE_SOURCE_DIR}/tests/tools/levelgen/levelgen_cli.cmake)
endif()
