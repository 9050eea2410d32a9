# pellix-editor, the designers' level editor: its controller and canvas (editor/core, tested
# headless), and the program with its Dear ImGui panels (editor/ui, editor/main.cpp).
pellix_module(editor_core DIRS editor/core
    DEPS game_editor levelgen_core game_screen game_board engine_render engine_scene engine_io
    game_data)
target_include_directories(editor_core PUBLIC ${CMAKE_SOURCE_DIR})

# The editor driven headless, against a level server started on loopback; the crossing search.
pellix_tests(test_editor DIRS tests/editor DEPS editor_core server_core levelgen_core game_app
    ENV SDL_VIDEODRIVER=dummy)
if(TARGET test_editor)
    target_compile_definitions(test_editor PRIVATE
        PELLIX_SERVER_BIN="$<TARGET_FILE:pellix-server>")
    add_dependencies(test_editor pellix-server)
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
