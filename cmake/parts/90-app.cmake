# The game binary. Later parts add their libraries to PELLIX_APP_LIBS before this file runs.
add_executable(pellix src/app/main.cpp)
target_link_libraries(pellix PRIVATE ${PELLIX_APP_LIBS} game_data engine_scene engine_path engine_io
    engine_core)

if(PELLIX_TESTS)
    add_test(NAME app_smoke COMMAND ${CMAKE_COMMAND} -DPELLIX=$<TARGET_FILE:pellix>
        -DWORK=${CMAKE_BINARY_DIR}/smoke -P ${CMAKE_SOURCE_DIR}/tests/app_smoke.cmake)
endif()
