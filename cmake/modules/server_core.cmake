# pellix-server: the level routes over cpp-httplib, the static level tree, the upload password's
# hash (libsodium), and its tests (the server started on loopback, and behind nginx).
pkg_check_modules(PELLIX_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(PELLIX_SODIUM REQUIRED IMPORTED_TARGET libsodium)

pellix_module(server_core DIRS server EXCLUDE server/main.cpp
    DEPS game_editor game_data PkgConfig::PELLIX_HTTPLIB PkgConfig::PELLIX_SODIUM Threads::Threads)
target_include_directories(server_core PUBLIC ${CMAKE_SOURCE_DIR})

add_executable(pellix-server ${CMAKE_SOURCE_DIR}/server/main.cpp)
target_link_libraries(pellix-server PRIVATE server_core)

pellix_tests(test_server DIRS tests/server DEPS server_core)
if(TARGET test_server)
    find_program(PELLIX_NGINX nginx PATHS /usr/sbin /sbin)
    find_program(PELLIX_OPENSSL openssl)
    target_compile_definitions(test_server PRIVATE
        PELLIX_SERVER_BIN="$<TARGET_FILE:pellix-server>"
        PELLIX_NGINX_BIN="${PELLIX_NGINX}" PELLIX_OPENSSL_BIN="${PELLIX_OPENSSL}"
        PELLIX_NGINX_CONF="${CMAKE_SOURCE_DIR}/server/nginx/pellix-levels.conf"
        PELLIX_NGINX_ASSETS_CONF="${CMAKE_SOURCE_DIR}/server/nginx/assets.conf")
    add_dependencies(test_server pellix-server)
endif()

# The upload handler is a fuzz target (cmake/parts/95-fuzz.cmake).

# GET throughput against nginx (wrk) of the level routes and of the static tree, and upload
# latency under 100 clients.
pellix_bench(bench_server SRCS bench/server_*.cpp DEPS server_core)
if(TARGET bench_server)
    find_program(PELLIX_NGINX nginx PATHS /usr/sbin /sbin)
    target_compile_definitions(bench_server PRIVATE
        PELLIX_SERVER_BIN="$<TARGET_FILE:pellix-server>" PELLIX_NGINX_BIN="${PELLIX_NGINX}"
        PELLIX_NGINX_ASSETS_CONF="${CMAKE_SOURCE_DIR}/server/nginx/assets.conf")
    add_dependencies(bench_server pellix-server)
endif()
