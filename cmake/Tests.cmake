option(PELLOMIR2_BUILD_TESTS "Build the tests" ON)

if(PELLOMIR2_BUILD_TESTS)
    enable_testing()
    find_package(GTest REQUIRED)
    include(GoogleTest)
    add_subdirectory(tests)
endif()
