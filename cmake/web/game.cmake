# The game for the browser: pellix.js + pellix.wasm + pellix.data (the package: designer data,
# the built art and sound, the fonts), staged by scripts/web/build.sh into PELLIX_WEB_STAGE.
add_executable(pellix ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
target_link_libraries(pellix PRIVATE game_app ${PELLIX_APP_LIBS} game_data engine_scene engine_path
    engine_io engine_core
    # Static libraries: what libpng's pkg-config file names only as private.
    ${PELLIX_WEB_PREFIX}/lib/libz.a)
set(pellix_web_link
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=1048576
    -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency','UTF8ToString']"
    # SDL's Web Audio code calls the runtime's dynCall by name (in a file: the name's '$' would
    # reach the shell on the command line).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web/js-library-funcs.json
    --preload-file ${PELLIX_WEB_STAGE}@/pkg)
target_link_options(pellix PRIVATE ${pellix_web_link})
set_target_properties(pellix PROPERTIES SUFFIX ".js"
    LINK_DEPENDS ${PELLIX_WEB_STAGE}.stamp)
