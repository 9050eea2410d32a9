# Runs the layering check on the planted tree in layering/ and checks that it fails and names
# each fault by file and line: the back-edge, the cycle inside a layer, the stale allowed edge and
# the folder with no layer, and that the allowed edge is let through.
set(fixture ${CMAKE_CURRENT_LIST_DIR}/layering)
execute_process(COMMAND ${PYTHON} ${CHECK} --root ${fixture} --layers ${fixture}/layers.txt
                        --allow ${fixture}/layering-allow.txt
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 1)
    message(FATAL_ERROR "the check exited with ${rc} on a tree with a back-edge, expected 1")
endif()
foreach(expected
        "src/low/Low.h:3: back-edge low -> high"
        "cycle in layer 'a b': a -> b -> a: src/a/A.h:2 \\(a -> b\\); src/b/B.h:2 \\(b -> a\\)"
        "layering-allow.txt:2: allowed edge high -> gone no longer exists"
        "src/stray: folder has no layer"
        "layering: 4 problem")
    if(NOT out MATCHES "${expected}")
        message(FATAL_ERROR "the check's report lacks: ${expected}")
    endif()
endforeach()
if(out MATCHES "low -> a")
    message(FATAL_ERROR "the check reported the allowed edge low -> a")
endif()
