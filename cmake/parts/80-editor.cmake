# pellix-editor, the designers' level editor: its controller and canvas (editor/core, tested
# headless), and the program with its Dear ImGui panels (editor/ui, editor/main.cpp).
file(GLOB editor_core_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/editor/core/*.cpp)
add_library(editor_core STATIC ${editor_core_srcs})
target_include_directories(editor_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(editor_core PUBLIC game_editor levelgen_core game_screen game_board
    engine_render engine_scene engine_io game_data)

if(PELLIX_TESTS)
    file(GLOB editor_test_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/editor/*.cpp)
    if(editor_test_srcs)
        add_executable(test_editor ${editor_test_srcs})
        target_include_directories(test_editor PRIVATE ${CMAKE_SOURCE_DIR}/tests)
        target_link_libraries(test_editor PRIVATE editor_core server_core GTest::gtest
            GTest::gtest_main)
        target_compile_definitions(test_editor PRIVATE
            PELLIX_SERVER_BIN="$<TARGET_FILE:pellix-server>")
        add_dependencies(test_editor pellix-server)
        gtest_discover_tests(test_editor DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy")
    endif()
endif()
