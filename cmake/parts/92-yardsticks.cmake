# Benchmarks against outside yardsticks. lib2geom (Debian's lib2geom-dev) is needed by the path
# comparison only; without it that benchmark is not built and the rest of the game does not care.
if(PELLIX_BENCH)
    pkg_check_modules(PELLIX_2GEOM IMPORTED_TARGET 2geom)
    if(PELLIX_2GEOM_FOUND)
        pellix_bench(bench_yardstick_path SRCS bench/yardstick_path_*.cpp
            DEPS engine_path PkgConfig::PELLIX_2GEOM)
    else()
        message(STATUS "lib2geom not found: the path yardstick benchmark is not built")
    endif()
endif()
