# PELLOMIR2_SANITIZER=thread builds everything with ThreadSanitizer (the thread
# hand-overs); =address builds with AddressSanitizer and UBSan.
set(PELLOMIR2_SANITIZER "" CACHE STRING "Sanitizer for the whole build: thread, address or empty")

if(PELLOMIR2_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -g -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(PELLOMIR2_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -g -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(NOT PELLOMIR2_SANITIZER STREQUAL "")
    message(FATAL_ERROR "Unknown PELLOMIR2_SANITIZER '${PELLOMIR2_SANITIZER}'")
endif()
