# Runs the level generator the way a designer does: refuses bad options, writes the table into a
# folder, removes level files of an earlier, longer table but nothing else, and gives the same
# files on a second run with the same seed.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/levels)
file(WRITE ${WORK}/game_settings.json "{\"levelOfTutorialButterly\": 9}\n")

function(run_levelgen expect_rc)
    execute_process(COMMAND ${LEVELGEN} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    if(NOT rc EQUAL expect_rc)
        message(FATAL_ERROR "levelgen ${ARGN} exited with ${rc}, expected ${expect_rc}\n${out}${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()

run_levelgen(2 --bogus)
run_levelgen(2 --out ${WORK}/levels --count 50)  # the cycle needs more than 100 levels
run_levelgen(2 --out ${WORK}/levels --count 101 --tuning ${WORK}/missing.csv)

file(WRITE ${WORK}/levels/200.json "{}")
file(WRITE ${WORK}/levels/draft.json "{}")
file(WRITE ${WORK}/levels/notes.txt "keep")
run_levelgen(0 --out ${WORK}/levels --count 101 --seed 3)
if(NOT out MATCHES "009 [a-z-]+ +butterfly")
    message(FATAL_ERROR "level 9 is not the butterfly tutorial of the settings beside the table")
endif()
foreach(kept 001.json 101.json draft.json notes.txt)
    if(NOT EXISTS ${WORK}/levels/${kept})
        message(FATAL_ERROR "${kept} is missing after the run")
    endif()
endforeach()
if(EXISTS ${WORK}/levels/200.json OR EXISTS ${WORK}/levels/102.json)
    message(FATAL_ERROR "a level file past the table is left behind")
endif()

file(READ ${WORK}/levels/057.json first)
run_levelgen(0 --out ${WORK}/levels --count 101 --seed 3)
file(READ ${WORK}/levels/057.json second)
if(NOT first STREQUAL second)
    message(FATAL_ERROR "the same seed gave a different level 57")
endif()
