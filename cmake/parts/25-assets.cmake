# Resources, localisation and audio, and the build-time art and sound.
# Sound plays through our own mixer on SDL's audio device.
pkg_check_modules(PELLIX_SDL2_AUDIO REQUIRED IMPORTED_TARGET sdl2)

pellix_module(engine_resources DIRS src/engine/resources DEPS engine_core)
pellix_module(engine_loc DIRS src/engine/loc DEPS engine_io engine_resources)
pellix_module(engine_audio DIRS src/engine/audio DEPS engine_resources PkgConfig::PELLIX_SDL2_AUDIO)
# AudioManager lives in game_data (src/settings) and plays through the engine's audio layer.
target_link_libraries(game_data PUBLIC engine_audio engine_loc engine_scene)
list(APPEND PELLIX_APP_LIBS engine_audio engine_loc engine_resources)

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

pellix_tests(test_engine_loc DIRS tests/engine/loc DEPS engine_loc)
pellix_tests(test_engine_audio DIRS tests/engine/audio DEPS engine_audio)
pellix_tests(test_settings DIRS tests/settings DEPS game_data)
if(TARGET test_settings)
    # The asset checks look at the generated folder.
    add_dependencies(test_settings art sound)
endif()
if(TARGET test_engine_audio)
    add_dependencies(test_engine_audio sound)
endif()
