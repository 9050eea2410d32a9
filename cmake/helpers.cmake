# The helpers every module file declares its libraries, tests and benchmarks with. Sources are
# globbed, so adding a class is adding its two files (a new .cpp is picked up on the next
# configure).

# The *.cpp files under each of DIRS (folders, searched recursively) and SRCS (files or globs),
# leaving out those under EXCLUDE (folders or files another target owns). Paths are relative to
# the source tree.
function(pellix_sources out)
    cmake_parse_arguments(S "" "" "DIRS;SRCS;EXCLUDE" ${ARGN})
    set(srcs)
    foreach(d IN LISTS S_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
        list(APPEND srcs ${found})
    endforeach()
    foreach(f IN LISTS S_SRCS)
        file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${f})
        list(APPEND srcs ${found})
    endforeach()
    set(kept)
    foreach(src IN LISTS srcs)
        set(owned_elsewhere FALSE)
        foreach(e IN LISTS S_EXCLUDE)
            set(excluded ${CMAKE_SOURCE_DIR}/${e})
            cmake_path(IS_PREFIX excluded "${src}" NORMALIZE under)
            if(under)
                set(owned_elsewhere TRUE)
            endif()
        endforeach()
        if(NOT owned_elsewhere)
            list(APPEND kept ${src})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES kept)
    set(${out} ${kept} PARENT_SCOPE)
endfunction()

# One static library per source folder (or per group of folders that still include each other).
#   pellix_module(name DIRS <folders> | SRCS <files> [EXCLUDE <folders>] [DEPS <targets>])
function(pellix_module name)
    cmake_parse_arguments(M "" "" "DIRS;SRCS;EXCLUDE;DEPS" ${ARGN})
    pellix_sources(srcs DIRS ${M_DIRS} SRCS ${M_SRCS} EXCLUDE ${M_EXCLUDE})
    if(NOT srcs)
        set(stub ${CMAKE_BINARY_DIR}/stubs/${name}_stub.cpp)
        file(WRITE ${stub} "// ${name} has no sources yet\n")
        set(srcs ${stub})
    endif()
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${M_DEPS})
    target_compile_definitions(${name} PUBLIC
        PELLIX_RESOURCE_DIR="${PELLIX_RESOURCE_DIR}" PELLIX_GENERATED_DIR="${PELLIX_GENERATED_DIR}")
endfunction()

if(PELLIX_TESTS)
    enable_testing()
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()
if(PELLIX_BENCH)
    find_package(benchmark REQUIRED)
endif()

# Support code shared by several test binaries or benchmarks (a harness, a fixture builder),
# compiled once. OBJECT makes an object library: its code is linked into every user whole, as a
# replaced global operator new must be.
#   pellix_test_library(name [OBJECT] DIRS <folders> | SRCS <files> [DEPS <targets>])
function(pellix_test_library name)
    if(NOT PELLIX_TESTS AND NOT PELLIX_BENCH)
        return()
    endif()
    cmake_parse_arguments(L "OBJECT" "" "DIRS;SRCS;DEPS" ${ARGN})
    pellix_sources(srcs DIRS ${L_DIRS} SRCS ${L_SRCS})
    if(NOT srcs)
        return()
    endif()
    if(L_OBJECT)
        add_library(${name} OBJECT ${srcs})
    else()
        add_library(${name} STATIC ${srcs})
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${name} PUBLIC ${L_DEPS})
endfunction()

# The allocation counter: a binary that links it has its global operator new counted.
pellix_test_library(pellix_counting_new OBJECT SRCS tests/support/CountingNew.cpp)

# The precompiled header the test binaries share (PELLIX_PCH, on by default).
option(PELLIX_PCH "Share one precompiled header among the test binaries" ON)
if(PELLIX_TESTS AND PELLIX_PCH)
    file(WRITE ${CMAKE_BINARY_DIR}/stubs/pellix_test_pch.cpp "// the shared test header\n")
    add_library(pellix_test_pch OBJECT ${CMAKE_BINARY_DIR}/stubs/pellix_test_pch.cpp)
    target_link_libraries(pellix_test_pch PRIVATE GTest::gtest GTest::gmock)
    target_compile_definitions(pellix_test_pch PRIVATE _REENTRANT)
    target_precompile_headers(pellix_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>
        <nlohmann/json.hpp> <string> <vector> <memory> <functional> <map> <optional>)
endif()

# One test binary per folder under tests/ (skipped while the folder has no sources). Each test
# sees PELLIX_TEST_BINARY_DIR (where it may write pictures and scratch files) and the ENV entries.
#   pellix_tests(name DIRS <folders> [EXCLUDE <folders>] [DEPS <targets>] [ENV <VAR=value>...]
#                [COUNTING_NEW] [UNSANITIZED])
# COUNTING_NEW links the allocation counter; UNSANITIZED leaves the binary out of sanitizer
# builds (for counts the sanitizers' own bookkeeping would spoil).
function(pellix_tests name)
    if(NOT PELLIX_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "COUNTING_NEW;UNSANITIZED" "" "DIRS;EXCLUDE;DEPS;ENV" ${ARGN})
    if(T_UNSANITIZED AND PELLIX_SANITIZE)
        return()
    endif()
    pellix_sources(srcs DIRS ${T_DIRS} EXCLUDE ${T_EXCLUDE})
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    # Every test file parses GoogleTest and most parse nlohmann/json: one precompiled header,
    # built once, shared by every test binary.
    if(PELLIX_PCH)
        target_precompile_headers(${name} REUSE_FROM pellix_test_pch)
        # SDL's flags define it for the binaries that link SDL; the shared header must be built
        # with the same macros as every file that uses it.
        target_compile_definitions(${name} PRIVATE _REENTRANT)
    endif()
    if(T_COUNTING_NEW)
        target_link_libraries(${name} PRIVATE pellix_counting_new)
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
    # The environment is set by a file ctest reads after the discovered tests: the discovery's own
    # PROPERTIES option splits a value holding several variables into separate arguments.
    set(env PELLIX_TEST_BINARY_DIR=${CMAKE_BINARY_DIR} ${T_ENV})
    set(env_file ${CMAKE_BINARY_DIR}/test_env/${name}.cmake)
    file(WRITE ${env_file} "if(${name}_TESTS)\n"
        "    set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==]"
        " LABELS ${name})\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()

# A developer tool that renders the screenshots of docs/screenshots (not the game, not a test): left
# out of sanitizer builds, which only run the tests.
#   pellix_tool(name SRCS <files> DEPS <targets>)
function(pellix_tool name)
    if(PELLIX_SANITIZE)
        return()
    endif()
    cmake_parse_arguments(X "" "" "SRCS;DEPS" ${ARGN})
    pellix_sources(srcs SRCS ${X_SRCS})
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${X_DEPS})
    if(TARGET art)
        add_dependencies(${name} art)
    endif()
endfunction()

# One Google Benchmark binary from the given sources (skipped while none exist). PLAIN builds a
# helper program a benchmark runs, without the benchmark library.
#   pellix_bench(name SRCS <files or globs> [DEPS <targets>] [PLAIN])
function(pellix_bench name)
    if(NOT PELLIX_BENCH)
        return()
    endif()
    cmake_parse_arguments(B "PLAIN" "" "SRCS;DEPS" ${ARGN})
    pellix_sources(srcs SRCS ${B_SRCS})
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${B_DEPS})
    if(NOT B_PLAIN)
        target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main)
    endif()
endfunction()
