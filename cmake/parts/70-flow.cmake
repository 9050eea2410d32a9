# The level outcome and the board's flow (win, loss, continue, popups, pause, the modes, the
# tutorial) live in the board module; the board's popups open the life popup. The "Menu" scene
# is a module of its own.
target_link_libraries(game_board PUBLIC game_life engine_loc)

pellix_module(game_menu DIRS src/menu
    DEPS game_board game_life game_screen services_ui engine_render engine_sdl engine_loc game_data)
list(APPEND PELLIX_APP_LIBS game_menu)

if(PELLIX_TESTS AND TARGET board_test_harness)
    file(GLOB flow_test_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/flow/*.cpp)
    if(flow_test_srcs)
        add_executable(test_flow ${flow_test_srcs})
        target_include_directories(test_flow PRIVATE ${CMAKE_SOURCE_DIR}/tests)
        target_link_libraries(test_flow PRIVATE board_test_harness GTest::gtest GTest::gmock
            GTest::gtest_main)
        gtest_discover_tests(test_flow DISCOVERY_TIMEOUT 60)
    endif()
endif()

# Renders the flow's popups for docs/screenshots (a tool, not part of the game).
add_executable(pellix-flow-shots ${CMAKE_SOURCE_DIR}/tools/flowshots/FlowShots.cpp)
target_link_libraries(pellix-flow-shots PRIVATE game_menu)
if(TARGET art)
    add_dependencies(pellix-flow-shots art)
endif()

if(PELLIX_TESTS)
    # The bot plays a run of levels headless and reports each one on its own line.
    add_test(NAME headless_level_run
        COMMAND pellix --headless --levels 1-4 --seed 1 --autoplay --json)
    set_tests_properties(headless_level_run PROPERTIES PASS_REGULAR_EXPRESSION
        "\"level\":1,.*\n.*\"level\":2,.*\n.*\"level\":3,.*\n.*\"level\":4,")
endif()
