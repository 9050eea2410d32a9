# Benchmarks against outside yardsticks. lib2geom (Debian's lib2geom-dev; its headers need
# libboost-dev) is needed by the path comparison only; without it that benchmark is not built and
# nothing else changes.
if(PELLIX_BENCH)
    pkg_check_modules(PELLIX_2GEOM IMPORTED_TARGET 2geom)
    find_path(PELLIX_BOOST_OPERATORS boost/operators.hpp)
    if(PELLIX_2GEOM_FOUND AND PELLIX_BOOST_OPERATORS)
        pellix_bench(bench_yardstick_path SRCS bench/yardstick_path_*.cpp
            DEPS engine_path PkgConfig::PELLIX_2GEOM)
    else()
        message(STATUS "lib2geom or Boost not found: the path yardstick benchmark is not built")
    endif()
endif()
