# libFuzzer targets, only in the "fuzz" preset (they need clang).
option(PELLOMIR2_BUILD_FUZZERS "Build the libFuzzer targets" OFF)

if(PELLOMIR2_BUILD_FUZZERS)
    add_subdirectory(fuzz)
endif()
