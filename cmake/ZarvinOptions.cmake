# Compiler launcher, warnings and sanitizers, applied to every target
# (JUCE included, so that sanitizers see the whole program).

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# The program and each of its many test binaries link the same large static
# libraries; lld does that several times faster than the default linker.
find_program(ZARVIN_LLD ld.lld)
if(ZARVIN_LLD)
    add_link_options(-fuse-ld=lld)
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Debug CACHE STRING "Build type" FORCE)
endif()

if(ZARVIN_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(ZARVIN_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(NOT ZARVIN_SANITIZER STREQUAL "")
    message(FATAL_ERROR "ZARVIN_SANITIZER must be empty, 'thread' or 'address'")
endif()

add_library(zarvin_warnings INTERFACE)
target_compile_options(zarvin_warnings INTERFACE
    -Wall -Wextra -Wno-unused-parameter
    $<IF:$<CXX_COMPILER_ID:GNU>,-Wshadow=local,-Wshadow-uncaptured-local>)
