# Checks on the source tree itself. `layering`: no src/ folder includes a folder above it
# (scripts/layers.txt) except the edges in scripts/layering-allow.txt; `layering_check_test`: the
# check fails, naming file and line, on a planted tree.
if(PELLIX_TESTS)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME layering
        COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/check-layering.py
            --root ${CMAKE_SOURCE_DIR})
    add_test(NAME layering_check_test
        COMMAND ${CMAKE_COMMAND} -DPYTHON=${Python3_EXECUTABLE}
            -DCHECK=${CMAKE_SOURCE_DIR}/scripts/check-layering.py
            -P ${CMAKE_SOURCE_DIR}/tests/scripts/check_layering_test.cmake)
endif()
