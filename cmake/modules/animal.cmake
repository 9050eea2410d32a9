# The animals (src/animal): the ambient light per animal and the manager of the
# downloaded bundles (cache, download queue, the one loaded model). The bundle reader and the
# animal screens are their own targets.
pellix_module(pellix_animal DIRS src/animal EXCLUDE src/animal/ui src/animal/Bundle.cpp
    DEPS game_data engine_anim engine_io engine_render engine_core)
list(APPEND PELLIX_APP_LIBS pellix_animal)
pellix_tests(test_animal DIRS tests/animal EXCLUDE tests/animal/ui tests/animal/bundle
    tests/animal/BundleTest.cpp DEPS pellix_animal PkgConfig::HTTPLIB)
