# Downloaded animal bundles: the reader the game checks a bundle with (libzip from memory, SHA-256
# by libsodium), the pellix-bundle builder that packs a built animal folder, and their tests.
pkg_check_modules(PELLIX_LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(PELLIX_BUNDLE_SODIUM REQUIRED IMPORTED_TARGET libsodium)

# Only Bundle.cpp: the rest of src/animal is another library's.
pellix_module(pellix_animal_bundle SRCS src/animal/Bundle.cpp
    DEPS engine_io PkgConfig::PELLIX_LIBZIP PkgConfig::PELLIX_BUNDLE_SODIUM)

# A build step (cmake/parts/22-bundles.cmake) and what the tests run, so it is built in every
# configuration, the sanitizer one included; the browser build only reads bundles.
if(NOT EMSCRIPTEN)
    add_executable(pellix-bundle ${CMAKE_SOURCE_DIR}/tools/bundle/main.cpp)
    target_link_libraries(pellix-bundle PRIVATE pellix_animal_bundle)
endif()

pellix_tests(test_animal_bundle DIRS tests/animal/bundle
    DEPS pellix_animal_bundle PkgConfig::PELLIX_LIBZIP PkgConfig::PELLIX_BUNDLE_SODIUM)
if(TARGET test_animal_bundle)
    target_compile_definitions(test_animal_bundle PRIVATE
        PELLIX_BUNDLE_BIN="$<TARGET_FILE:pellix-bundle>"
        PELLIX_BUNDLE_FIXTURE="${CMAKE_SOURCE_DIR}/tests/animal/fixtures/tiger")
    add_dependencies(test_animal_bundle pellix-bundle)
endif()

# Verify, read and load of the Tiger's real bundle (cmake/parts/22-bundles.cmake makes it wait
# for the `bundles` target).
pellix_bench(bench_animal_bundle SRCS bench/animal/*.cpp
    DEPS pellix_animal_bundle engine_anim PkgConfig::PELLIX_LIBZIP)
if(TARGET bench_animal_bundle)
    target_compile_definitions(bench_animal_bundle PRIVATE
        PELLIX_TIGER_BUNDLE="${CMAKE_BINARY_DIR}/bundles/pellix/android/animals/tiger")
endif()
