# The golden headless results: the bot's run of levels 1-150 for three seeds must stay byte for
# byte what tests/golden/ holds (regenerate on purpose with scripts/update-golden.sh). One test
# per seed, so they run side by side; the sanitizer build plays every 10th level only.
if(PELLIX_TESTS)
    if(PELLIX_SANITIZE)
        set(golden_stride 10)
    else()
        set(golden_stride 1)
    endif()
    foreach(seed 1 2 3)
        add_test(NAME golden_headless_seed_${seed}
            COMMAND ${CMAKE_COMMAND} -DPELLIX=$<TARGET_FILE:pellix>
                -DGOLDEN=${CMAKE_SOURCE_DIR}/tests/golden/headless_seed_${seed}.jsonl
                -DSEED=${seed} -DSTRIDE=${golden_stride}
                -P ${CMAKE_SOURCE_DIR}/tests/golden/compare_golden.cmake)
    endforeach()
endif()
