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

pellix_tests(test_levels DIRS tests/levels DEPS levelgen_core game_editor game_data)

# The balancing tool plays levels through the board's bot, so it exists only with the board.
if(TARGET game_board)
    add_executable(pellix-sim ${CMAKE_SOURCE_DIR}/tools/levelgen/sim/PellixSim.cpp)
    target_link_libraries(pellix-sim PRIVATE levelgen_core game_board)
endif()

if(PELLIX_TESTS)
    add_test(NAME levelgen_cli COMMAND ${CMAKE_COMMAND} -DLEVELGEN=$<TARGET_FILE:levelgen>
        -DWORK=${CMAKE_BINARY_DIR}/levelgen_cli -P ${CMAKE_SOURCE_DIR}/tests/levels/levelgen_cli.cmake)
endif()
