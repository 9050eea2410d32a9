# The services layer (namespace Nimbrel): the facade, adverts, analytics clients, remote
# configuration and the consent rules. Its scene and UI side is services_ui, the Android bridge
# services_jni.
find_package(OpenSSL REQUIRED)
pellix_module(services DIRS src/services
    EXCLUDE src/services/ui src/services/gdpr/ui src/services/android
    DEPS engine_io engine_resources engine_core nlohmann_json::nlohmann_json SQLite::SQLite3
    OpenSSL::Crypto)
list(APPEND PELLIX_APP_LIBS services)

if(PELLIX_TESTS)
    pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
pellix_tests(test_services DIRS tests/services EXCLUDE tests/services/ui tests/services/jvm
    DEPS services PkgConfig::HTTPLIB)
