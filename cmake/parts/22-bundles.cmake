# The downloadable animal bundles: one zip per animal but the Elephant (which ships in the
# package), packed by pellix-bundle from the art pipeline's built folder
# <generated>/animals/<lower>/ into bundles/pellix/android/animals/<lower>, a tree a web server
# serves as is. An animal is packed once its built folder has a rule (or already exists).
set(PELLIX_BUNDLE_DIR ${CMAKE_BINARY_DIR}/bundles/pellix/android/animals)
set(pellix_bundle_files)
if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/assets/animals)
    file(GLOB pellix_animal_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/assets/animals/*)
    foreach(dir IN LISTS pellix_animal_dirs)
        if(NOT IS_DIRECTORY ${dir})
            continue()
        endif()
        get_filename_component(name ${dir} NAME)
        if(name STREQUAL "Elephant")
            continue()
        endif()
        string(TOLOWER ${name} lower)
        set(built ${PELLIX_GENERATED_DIR}/animals/${lower})
        get_source_file_property(made_here ${built}/rig.json GENERATED)
        if(NOT made_here AND NOT EXISTS ${built}/rig.json)
            continue()
        endif()
        # The built rig.json stands for the whole folder; the sources catch an edit the built
        # rig does not show.
        file(GLOB sources CONFIGURE_DEPENDS ${dir}/*)
        set(out ${PELLIX_BUNDLE_DIR}/${lower})
        add_custom_command(OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PELLIX_BUNDLE_DIR}
            COMMAND pellix-bundle --animal ${name} --in ${built} --out ${out}
            DEPENDS pellix-bundle ${built}/rig.json ${sources}
            COMMENT "Packing the ${name} bundle"
            VERBATIM)
        list(APPEND pellix_bundle_files ${out})
    endforeach()
endif()
add_custom_target(bundles ALL DEPENDS ${pellix_bundle_files})
# The bundle benchmark measures the Tiger's real bundle.
if(TARGET bench_animal_bundle)
    add_dependencies(bench_animal_bundle bundles)
endif()
