# Replays the bot's headless run of one seed and compares it with its golden file, line by line
# and byte for byte, and checks that every level ended (won or lost, never undecided).
#
#   cmake -DPELLIX=<pellix> -DGOLDEN=<headless_seed_S.jsonl> -DSEED=S [-DSTRIDE=N] -P compare_golden.cmake
#
# STRIDE 1 plays levels 1-150 in one run; STRIDE N > 1 plays levels 1, 1 + N, 1 + 2N, ... one
# run each (the sanitizer build, where a full run is slow) against the matching golden lines.
# Every level starts afresh, so a level played alone gives the line it has in the full run.
#
# The golden files are the reference the board refactors must keep. When a change to the
# simulation, the bot or the level data is meant to change the results, regenerate them on
# purpose with scripts/update-golden.sh and commit them with that change.
if(NOT STRIDE)
    set(STRIDE 1)
endif()

file(STRINGS ${GOLDEN} golden_lines)
list(LENGTH golden_lines golden_count)
if(golden_count EQUAL 0)
    message(FATAL_ERROR "${GOLDEN} is empty")
endif()

set(expected "")
set(actual "")
if(STRIDE EQUAL 1)
    execute_process(COMMAND ${PELLIX} --headless --autoplay --levels 1-${golden_count}
                            --seed ${SEED} --json
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(SEND_ERROR "pellix exited with ${rc}:\n${err}")
    endif()
    string(REGEX REPLACE "\n$" "" out "${out}")
    string(REPLACE "\n" ";" actual "${out}")
    set(expected ${golden_lines})
else()
    foreach(index RANGE 0 ${golden_count} ${STRIDE})
        if(index GREATER_EQUAL golden_count)
            break()
        endif()
        math(EXPR level "${index} + 1")
        list(GET golden_lines ${index} line)
        list(APPEND expected "${line}")
        execute_process(COMMAND ${PELLIX} --headless --autoplay --level ${level} --seed ${SEED}
                                --json
                        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(SEND_ERROR "pellix --level ${level} exited with ${rc}:\n${err}")
        endif()
        string(REGEX REPLACE "\n$" "" out "${out}")
        list(APPEND actual "${out}")
    endforeach()
endif()

list(LENGTH expected expected_count)
list(LENGTH actual actual_count)
set(undecided "")
foreach(line IN LISTS actual)
    if(NOT line MATCHES "\"result\":\"(won|lost)\"")
        string(APPEND undecided "\n  ${line}")
    endif()
endforeach()
if(undecided)
    message(SEND_ERROR "seed ${SEED}: runs that did not end in a win or a loss:${undecided}")
endif()

math(EXPR last "${expected_count} - 1")
foreach(i RANGE 0 ${last})
    list(GET expected ${i} want)
    if(i LESS actual_count)
        list(GET actual ${i} got)
    else()
        set(got "(no line: the run printed ${actual_count} lines)")
    endif()
    if(NOT want STREQUAL got)
        string(REGEX MATCH "^{\"level\":([0-9]+)," level_field "${want}")
        message(FATAL_ERROR
            "seed ${SEED}: the headless results differ from ${GOLDEN}, first at level "
            "${CMAKE_MATCH_1}:\n"
            "  golden: ${want}\n"
            "  now:    ${got}\n"
            "A refactor must not change them. If the change is meant to change what the bot "
            "achieves, regenerate with scripts/update-golden.sh and commit the new files with it.")
    endif()
endforeach()
if(actual_count GREATER expected_count)
    list(GET actual ${expected_count} extra)
    message(FATAL_ERROR "seed ${SEED}: the run printed more lines than ${GOLDEN} has; first extra:\n"
                        "  ${extra}")
endif()
message("seed ${SEED}: ${expected_count} levels match ${GOLDEN}")
