# The preference store (SQLite), files, HTTP and bundles.
pellix_module(engine_io DIRS src/engine/io
    DEPS engine_core nlohmann_json::nlohmann_json SQLite::SQLite3 ${CMAKE_DL_LIBS})
if(EMSCRIPTEN)
    # In the browser Http goes through the page's fetch (HttpWeb.cpp).
    target_link_options(engine_io PUBLIC -sFETCH=1)
else()
    # Only libcurl's headers: Http opens the library at run time, on the first request.
    find_package(CURL REQUIRED)
    target_include_directories(engine_io PRIVATE ${CURL_INCLUDE_DIRS})
endif()
pellix_tests(test_engine_io DIRS tests/engine/io DEPS engine_io)
