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

# A number outside its range is a usage error before anything runs (a level that would wrap, a
# time that does not fit a frame count).
run_pellix(2 --data-dir ${WORK} --headless --autoplay --level 2147483647)
if(NOT err MATCHES "--level needs a whole number from 1 to 1000000")
    message(FATAL_ERROR "an out-of-range --level was not refused with its range")
endif()
run_pellix(2 --data-dir ${WORK} --headless --autoplay --max-seconds 1e30)
if(NOT err MATCHES "--max-seconds needs a number of seconds above 0")
    message(FATAL_ERROR "an out-of-range --max-seconds was not refused with its range")
endif()
