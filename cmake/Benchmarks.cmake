# Benchmarks are built on demand (target Pellomir2Benchmarks), never run by ctest.
option(PELLOMIR2_BUILD_BENCHMARKS "Build the benchmarks" ON)

if(PELLOMIR2_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
    add_subdirectory(bench)
endif()
