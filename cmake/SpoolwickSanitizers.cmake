# SPOOLWICK_SANITIZE=address builds everything (the JUCE library, our code, the plug-in, the tools
# and the tests) with the address and undefined-behaviour sanitizers; thread builds it with the
# thread sanitizer. scripts/sanitize.sh configures such a build in a folder of its own and runs the
# whole suite under it. fuzzer (clang only) adds libFuzzer's coverage to address and undefined
# behaviour, for the fuzz targets under fuzz/ (scripts/fuzz.sh).

set(SPOOLWICK_SANITIZE "" CACHE STRING "Sanitizers to build with: address (address and undefined behaviour) or thread")
set_property(CACHE SPOOLWICK_SANITIZE PROPERTY STRINGS "" address thread fuzzer)

if(SPOOLWICK_SANITIZE STREQUAL "address")
    set(spoolwick_sanitizer_flags -fsanitize=address,undefined)
elseif(SPOOLWICK_SANITIZE STREQUAL "thread")
    set(spoolwick_sanitizer_flags -fsanitize=thread)
elseif(SPOOLWICK_SANITIZE STREQUAL "fuzzer")
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "SPOOLWICK_SANITIZE=fuzzer needs clang (libFuzzer)")
    endif()
    set(spoolwick_sanitizer_flags -fsanitize=address,undefined)
    # Everything is instrumented for coverage; only the fuzz targets link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
elseif(NOT SPOOLWICK_SANITIZE STREQUAL "")
    message(FATAL_ERROR "SPOOLWICK_SANITIZE must be address, thread, fuzzer or empty, not '${SPOOLWICK_SANITIZE}'")
endif()

if(spoolwick_sanitizer_flags)
    # Frame pointers give the reports whole stacks; the shared modules link the runtime too, so
    # -Wl,--no-undefined still holds for them.
    add_compile_options(${spoolwick_sanitizer_flags} -fno-omit-frame-pointer)
    add_link_options(${spoolwick_sanitizer_flags})
endif()
