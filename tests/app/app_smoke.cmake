# Runs the game binary the way `make run` does without a display and checks it exits cleanly, then
# that the first run left a player record that --dump-prefs can show, and that a wrong option is
# refused with the usage text.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run_pellix expect_rc)
    # Without a display, as on CI: a display would open the game's window instead.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                    ${PELLIX} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    message("$ pellix ${ARGN}\n${out}${err}")
    if(NOT rc EQUAL expect_rc)
        message(FATAL_ERROR "pellix ${ARGN} exited with ${rc}, expected ${expect_rc}")
    endif()
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

run_pellix(0 --data-dir ${WORK})
if(NOT out MATCHES "player level 1, coins 300")
    message(FATAL_ERROR "the first run did not report a new player record")
endif()

run_pellix(0 --data-dir ${WORK} --dump-prefs)
if(NOT out MATCHES "\"key\":\"playerdata\"")
    message(FATAL_ERROR "--dump-prefs shows no playerdata line after a first run")
endif()

run_pellix(0 --data-dir ${WORK} --demo --headless)

run_pellix(2 --data-dir ${WORK} --no-such-option)
if(NOT err MATCHES "usage: pellix")
    message(FATAL_ERROR "a wrong option did not print the usage")
endif()
