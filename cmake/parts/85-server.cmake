# pellix-server: the level routes over cpp-httplib, the static level tree, the upload password's
# hash (libsodium), and its tests (the server started on loopback, and behind nginx).
pkg_check_modules(PELLIX_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(PELLIX_SODIUM REQUIRED IMPORTED_TARGET libsodium)

file(GLOB server_core_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/server/*.cpp)
list(REMOVE_ITEM server_core_srcs ${CMAKE_SOURCE_DIR}/server/main.cpp)
add_library(server_core STATIC ${server_core_srcs})
target_include_directories(server_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(server_core PUBLIC game_editor game_data PkgConfig::PELLIX_HTTPLIB
    PkgConfig::PELLIX_SODIUM Threads::Threads)

add_executable(pellix-server ${CMAKE_SOURCE_DIR}/server/main.cpp)
target_link_libraries(pellix-server PRIVATE server_core)

if(PELLIX_TESTS)
    file(GLOB server_test_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/server/*.cpp)
    if(server_test_srcs)
        find_program(PELLIX_NGINX nginx PATHS /usr/sbin /sbin)
        find_program(PELLIX_OPENSSL openssl)
        add_executable(test_server ${server_test_srcs})
        target_include_directories(test_server PRIVATE ${CMAKE_SOURCE_DIR}/tests)
        target_link_libraries(test_server PRIVATE server_core GTest::gtest GTest::gtest_main)
        target_compile_definitions(test_server PRIVATE
            PELLIX_SERVER_BIN="$<TARGET_FILE:pellix-server>"
            PELLIX_NGINX_BIN="${PELLIX_NGINX}" PELLIX_OPENSSL_BIN="${PELLIX_OPENSSL}"
            PELLIX_NGINX_CONF="${CMAKE_SOURCE_DIR}/server/nginx/pellix-levels.conf")
        add_dependencies(test_server pellix-server)
        gtest_discover_tests(test_server DISCOVERY_TIMEOUT 60)
    endif()
endif()

# The upload handler under libFuzzer (`make fuzz` configuration).
if(PELLIX_FUZZ)
    add_executable(fuzz_level_upload ${CMAKE_SOURCE_DIR}/fuzz/fuzz_level_upload.cpp)
    target_link_libraries(fuzz_level_upload PRIVATE server_core)
    target_compile_options(fuzz_level_upload PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_level_upload PRIVATE -fsanitize=fuzzer)
endif()

# GET throughput against nginx (wrk) and upload latency under 100 clients.
pellix_bench(bench_server SRCS bench/server_*.cpp DEPS server_core)
if(TARGET bench_server)
    target_compile_definitions(bench_server PRIVATE
        PELLIX_SERVER_BIN="$<TARGET_FILE:pellix-server>")
    add_dependencies(bench_server pellix-server)
endif()
