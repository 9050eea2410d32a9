# The preference store (SQLite), files, HTTP and bundles.
find_package(CURL REQUIRED)
pellix_module(engine_io DIRS src/engine/io
    DEPS engine_core nlohmann_json::nlohmann_json SQLite::SQLite3 ${CMAKE_DL_LIBS})
# Only libcurl's headers: Http opens the library at run time, on the first request.
target_include_directories(engine_io PRIVATE ${CURL_INCLUDE_DIRS})
pellix_tests(test_engine_io DIRS tests/engine/io DEPS engine_io)
