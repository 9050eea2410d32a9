# The build-time art and sound the game finds in the generated folder at run time.

# --- Art: every assets/art/<Folder>/<Name>.svg becomes art/<Folder>/<Name>.png (1x) and
# <Name>@2x.png (2x) in the generated folder. One command per picture, so an edit re-renders only
# that picture.
find_program(PELLIX_RSVG_CONVERT rsvg-convert REQUIRED)
file(GLOB_RECURSE pellix_svgs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/art/*.svg)
set(pellix_pngs)
foreach(svg IN LISTS pellix_svgs)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/assets/art ${svg})
    string(REGEX REPLACE "\\.svg$" "" rel ${rel})
    get_filename_component(dir ${PELLIX_GENERATED_DIR}/art/${rel} DIRECTORY)
    set(png1 ${PELLIX_GENERATED_DIR}/art/${rel}.png)
    set(png2 ${PELLIX_GENERATED_DIR}/art/${rel}@2x.png)
    add_custom_command(OUTPUT ${png1} ${png2}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${PELLIX_RSVG_CONVERT} --zoom=1 --format=png --output=${png1} ${svg}
        COMMAND ${PELLIX_RSVG_CONVERT} --zoom=2 --format=png --output=${png2} ${svg}
        DEPENDS ${svg}
        COMMENT "Rendering art/${rel}"
        VERBATIM)
    list(APPEND pellix_pngs ${png1} ${png2})
endforeach()
add_custom_target(art ALL DEPENDS ${pellix_pngs})

# --- Sound: our synthesiser writes every effect and the music tracks into sound/.
file(GLOB pellix_soundgen_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/sound/*.cpp)
add_executable(pellix_soundgen ${pellix_soundgen_srcs})
target_link_libraries(pellix_soundgen PRIVATE nlohmann_json::nlohmann_json Threads::Threads)
# Generation runs on every fresh build; keep it quick even in debug builds.
target_compile_options(pellix_soundgen PRIVATE -O2)
file(GLOB pellix_sound_recipes CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/sound/*.json)
set(pellix_sound_stamp ${PELLIX_GENERATED_DIR}/sound/.generated)
add_custom_command(OUTPUT ${pellix_sound_stamp}
    COMMAND pellix_soundgen --out ${PELLIX_GENERATED_DIR}/sound --recipes
        ${CMAKE_SOURCE_DIR}/assets/sound
    COMMAND ${CMAKE_COMMAND} -E touch ${pellix_sound_stamp}
    DEPENDS pellix_soundgen ${pellix_sound_recipes}
    COMMENT "Generating sound effects and music"
    VERBATIM)
add_custom_target(sound ALL DEPENDS ${pellix_sound_stamp})
