# The game binary: main.cpp over the composition root (game_app, cmake/modules/game_app.cmake).
# The module files add their libraries to PELLIX_APP_LIBS.
add_executable(pellix ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
target_link_libraries(pellix PRIVATE game_app ${PELLIX_APP_LIBS} game_data engine_scene engine_path
    engine_io engine_core)
# What `make run` builds: the game and the art and sound it loads, none of the tests, benchmarks
# or tools.
add_custom_target(game)
add_dependencies(game pellix art sound animals)

if(PELLIX_TESTS)
    add_test(NAME app_smoke COMMAND ${CMAKE_COMMAND} -DPELLIX=$<TARGET_FILE:pellix>
        -DWORK=${CMAKE_BINARY_DIR}/smoke -P ${CMAKE_SOURCE_DIR}/tests/app/app_smoke.cmake)

    # The command-line surface the tools rely on: one JSON line with the result of a bot game.
    add_test(NAME headless_autoplay
        COMMAND pellix --headless --level 1 --seed 1 --autoplay --json)
    set_tests_properties(headless_autoplay PROPERTIES PASS_REGULAR_EXPRESSION
        "^{\"level\":1,\"won\":true,\"score\":[0-9]+,\"stars\":[1-3],\"shots\":[0-9]+,\"frames\":[0-9]+,\"gameSeconds\":[0-9.]+,\"record\":1,\"result\":\"won\"}")
    # A run stopped by its time limit says so on its line and on the error stream.
    add_test(NAME headless_undecided_reported
        COMMAND pellix --headless --level 12 --seed 1 --autoplay --json --max-seconds 1)
    set_tests_properties(headless_undecided_reported PROPERTIES PASS_REGULAR_EXPRESSION
        "\"result\":\"undecided\"}.*level 12 seed 1 is undecided after")

    # The pictures the first frame shows were all decoded ahead while the window opened: a
    # scene that starts showing a new one names it, and these fail.
    foreach(start "home" "board;--level;1" "board;--level;11" "board;--level;21" "board;--level;31")
        string(REPLACE ";" "_" start_name "${start}")
        string(REPLACE "--" "" start_name "${start_name}")
        list(GET start 0 first)
        list(REMOVE_AT start 0)
        add_test(NAME startup_pictures_${start_name}
            COMMAND pellix --${first} ${start} --frames 2
                --data-dir ${CMAKE_BINARY_DIR}/startup-pictures/${start_name})
        set_tests_properties(startup_pictures_${start_name} PROPERTIES
            ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
            FAIL_REGULAR_EXPRESSION "not decoded ahead")
    endforeach()

    # The bot plays a run of levels headless and reports each one on its own line.
    add_test(NAME headless_level_run
        COMMAND pellix --headless --levels 1-4 --seed 1 --autoplay --json)
    set_tests_properties(headless_level_run PROPERTIES PASS_REGULAR_EXPRESSION
        "\"level\":1,.*\n.*\"level\":2,.*\n.*\"level\":3,.*\n.*\"level\":4,")
endif()

# Every popup laid out at the supported portrait windows (tests/layout).
pellix_tests(test_layout DIRS tests/layout DEPS game_app ${PELLIX_APP_LIBS} ENV SDL_VIDEODRIVER=dummy)
