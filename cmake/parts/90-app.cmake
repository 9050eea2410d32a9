# The game binary: every *.cpp under src/app (main.cpp and the command-line modes beside it).
# Earlier parts add their libraries to PELLIX_APP_LIBS.
file(GLOB_RECURSE pellix_app_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/*.cpp)
add_executable(pellix ${pellix_app_srcs})
target_link_libraries(pellix PRIVATE ${PELLIX_APP_LIBS} game_data engine_scene engine_path engine_io
    engine_core)

if(PELLIX_TESTS)
    add_test(NAME app_smoke COMMAND ${CMAKE_COMMAND} -DPELLIX=$<TARGET_FILE:pellix>
        -DWORK=${CMAKE_BINARY_DIR}/smoke -P ${CMAKE_SOURCE_DIR}/tests/app_smoke.cmake)
endif()

# The command line is read by a file of the game binary; its test compiles that file alone.
pellix_tests(test_app DIRS tests/app DEPS engine_core)
if(TARGET test_app)
    target_sources(test_app PRIVATE ${CMAKE_SOURCE_DIR}/src/app/AppOptions.cpp)
endif()
