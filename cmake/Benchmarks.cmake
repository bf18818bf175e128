# Benchmarks are built on demand (target Pellomir2Benchmarks), never by the
# default build and never run by ctest.
option(PELLOMIR2_BUILD_BENCHMARKS "Declare the benchmark targets" ON)

if(PELLOMIR2_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
    add_subdirectory(bench EXCLUDE_FROM_ALL)
    get_property(pellomir2_benchmarks DIRECTORY bench PROPERTY BUILDSYSTEM_TARGETS)
    add_custom_target(Pellomir2Benchmarks)
    add_dependencies(Pellomir2Benchmarks ${pellomir2_benchmarks})
endif()
