# The animal puppets: every assets/animals/<Name>/ (<Name>.svg with one top-level <g id> per part,
# rig.json naming the parts) becomes animals/<lower-name>/ in the generated folder: each part
# rendered alone on the whole canvas at 1x and 2x, trimmed to its drawing (1x/<part>.png,
# 2x/<part>.png) and the rig with every part's picture and rectangle. One command per animal, so
# an edit re-renders only that animal and the animals render in parallel.
file(GLOB pellix_animal_rigs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/animals/*/rig.json)

add_executable(pellix_animal_trim ${CMAKE_SOURCE_DIR}/tools/animals/trim.cpp)
target_link_libraries(pellix_animal_trim PRIVATE PkgConfig::PELLIX_PNG nlohmann_json::nlohmann_json)
target_compile_options(pellix_animal_trim PRIVATE -O2)

set(pellix_animal_outputs)
set(pellix_animal_folders)
foreach(rig IN LISTS pellix_animal_rigs)
    get_filename_component(src ${rig} DIRECTORY)
    get_filename_component(name ${src} NAME)
    string(TOLOWER ${name} lower)
    set(svg ${src}/${name}.svg)
    # The part list decides which layers are rendered: a rig edit re-reads it.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rig})
    file(READ ${rig} rig_text)
    string(JSON part_count ERROR_VARIABLE rig_error LENGTH ${rig_text} parts)
    if(rig_error)
        message(FATAL_ERROR "${rig}: no parts list (${rig_error})")
    endif()
    math(EXPR last "${part_count} - 1")
    set(layers ${CMAKE_BINARY_DIR}/animal-layers/${lower})
    set(out ${PELLIX_GENERATED_DIR}/animals/${lower})
    set(commands)
    set(styles)
    set(outputs ${out}/rig.json)
    foreach(i RANGE ${last})
        string(JSON part GET ${rig_text} parts ${i} name)
        # A style sheet that hides every top-level group but this part's (written only when it
        # changes, so a re-configure does not re-render anything).
        set(css ${layers}/${part}.css)
        file(CONFIGURE OUTPUT ${css}
            CONTENT "svg > g { display: none; }\nsvg > g#${part} { display: inline; }\n")
        list(APPEND styles ${css})
        list(APPEND commands
            COMMAND ${PELLIX_RSVG_CONVERT} --stylesheet=${css} --zoom=1 --format=png
                --output=${layers}/${part}.1x.png ${svg}
            COMMAND ${PELLIX_RSVG_CONVERT} --stylesheet=${css} --zoom=2 --format=png
                --output=${layers}/${part}.2x.png ${svg})
        list(APPEND outputs ${out}/1x/${part}.png ${out}/2x/${part}.png)
    endforeach()
    add_custom_command(OUTPUT ${outputs}
        # Start clean so a part taken out of the rig leaves no picture behind.
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}
        ${commands}
        COMMAND pellix_animal_trim --rig ${rig} --layers ${layers} --out ${out}
        DEPENDS ${svg} ${rig} ${styles} pellix_animal_trim
        COMMENT "Rendering the ${name} puppet"
        VERBATIM)
    list(APPEND pellix_animal_outputs ${outputs})
    list(APPEND pellix_animal_folders ${out})
endforeach()
# Later parts (the bundles) find the built folders in pellix_animal_folders and their files in
# pellix_animal_outputs; the `animals` target builds them all.
add_custom_target(animals ALL DEPENDS ${pellix_animal_outputs})

# `animals`: the committed sources are what the generator writes, and every built folder holds
# what the game asks for (pictures at both densities, the parts the clips move, the clips the game
# plays for that animal); `animals_check_test`: the check names each fault planted in a copy of
# the build.
if(PELLIX_TESTS)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME animals
        COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/animals/check.py
            --root ${CMAKE_SOURCE_DIR} --generated ${PELLIX_GENERATED_DIR}
            --generator ${CMAKE_SOURCE_DIR}/tools/animals/generate.py)
    add_test(NAME animals_check_test
        COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/animals/check_test.py
            --root ${CMAKE_SOURCE_DIR} --generated ${PELLIX_GENERATED_DIR})
endif()
