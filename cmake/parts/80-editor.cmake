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

# The program: Dear ImGui from Debian (its SDL2 platform backend is in the library, the
# SDL_Renderer backend ships as source with the package), SDL2 for the window.
pkg_check_modules(PELLIX_IMGUI IMPORTED_TARGET imgui)
set(pellix_imgui_sdlrenderer
    /usr/share/doc/libimgui-dev/examples/backends/imgui_impl_sdlrenderer.cpp)
if(PELLIX_IMGUI_FOUND AND EXISTS ${pellix_imgui_sdlrenderer})
    file(GLOB editor_ui_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/editor/ui/*.cpp)
    add_executable(pellix-editor ${CMAKE_SOURCE_DIR}/editor/main.cpp ${editor_ui_srcs}
        ${pellix_imgui_sdlrenderer})
    target_include_directories(pellix-editor PRIVATE /usr/include/imgui/backends)
    set_source_files_properties(${pellix_imgui_sdlrenderer} PROPERTIES COMPILE_OPTIONS "-w")
    target_link_libraries(pellix-editor PRIVATE editor_core PkgConfig::PELLIX_IMGUI
        PkgConfig::PELLIX_SDL2)
    if(TARGET art)
        add_dependencies(pellix-editor art)
    endif()
else()
    message(WARNING "libimgui-dev is missing: pellix-editor is not built")
endif()

if(PELLIX_TESTS AND TARGET pellix-editor)
    # The program with its panels, drawn offscreen: the level list, and a level played from the
    # editor and back.
    add_test(NAME editor_offscreen_list
        COMMAND pellix-editor --screenshot ${CMAKE_BINARY_DIR}/editor_smoke/list.png --offline
            --data-dir ${CMAKE_BINARY_DIR}/editor_smoke --view list)
    add_test(NAME editor_offscreen_play
        COMMAND pellix-editor --screenshot ${CMAKE_BINARY_DIR}/editor_smoke/play.png --offline
            --data-dir ${CMAKE_BINARY_DIR}/editor_smoke --new --view play)
    set_tests_properties(editor_offscreen_list editor_offscreen_play PROPERTIES
        PASS_REGULAR_EXPRESSION "pellix-editor: wrote .*\\(1440x900\\)")
endif()
