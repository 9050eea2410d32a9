# libFuzzer targets, built only in the clang fuzz configuration (`make fuzz`).
option(PELLIX_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(PELLIX_FUZZ)
    # The parsers live in the libraries, so the libraries carry the coverage counters too:
    # without them libFuzzer sees only the few lines of each target and mutates blind. This part
    # is read last, so every library of the build exists by now.
    get_property(pellix_fuzz_all DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS pellix_fuzz_all)
        get_target_property(kind ${t} TYPE)
        if(kind STREQUAL "STATIC_LIBRARY")
            target_compile_options(${t} PRIVATE -fsanitize=fuzzer-no-link)
        endif()
    endforeach()

    # Target name and the libraries it reads through.
    set(pellix_fuzz_targets
        "player_data:game_data"
        "level_data:game_data"
        "rule_override:game_data"
        "services_settings:services"
        "remote_config:services"
        "deep_link:services"
        "collector_answer:services"
        "wav:engine_audio"
        "png:engine_render"
        "level_upload:server_core"
        "store_receipt:game_shop"
        "animal_bundle:pellix_animal_bundle"
        "animal_rig:engine_anim")
    set(PELLIX_FUZZ_NAMES "")
    foreach(entry IN LISTS pellix_fuzz_targets)
        string(REPLACE ":" ";" parts ${entry})
        list(GET parts 0 target)
        list(GET parts 1 lib)
        add_executable(fuzz_${target} ${CMAKE_SOURCE_DIR}/fuzz/fuzz_${target}.cpp)
        target_include_directories(fuzz_${target} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
        target_link_libraries(fuzz_${target} PRIVATE ${lib})
        target_compile_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
        target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
        list(APPEND PELLIX_FUZZ_NAMES fuzz_${target})
    endforeach()
    add_custom_target(fuzz_all DEPENDS ${PELLIX_FUZZ_NAMES})
endif()
