# JUCE's CMake module targets are interface libraries whose sources compile
# again in every target that links them. We link them privately into one
# static library and re-export their include directories, definitions and
# system libraries, so that each module compiles exactly once.
#
# The window modules compile into a library of their own, zarvin_juce_gui,
# which only the views link: the engine links zarvin_juce alone. Both share
# one set of include directories and definitions, so every file sees the
# modules the same way.

set(ZARVIN_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics
    juce_audio_basics juce_audio_devices juce_osc juce_cryptography)
set(ZARVIN_JUCE_GUI_MODULES juce_gui_basics juce_gui_extra)

add_library(zarvin_juce ${ZARVIN_LIBRARY_KIND})
target_compile_features(zarvin_juce PUBLIC cxx_std_17)

set(_zarvin_juce_definitions
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
    $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)
target_compile_definitions(zarvin_juce PUBLIC ${_zarvin_juce_definitions})
# A debug build's failed jassert reaches juce::Logger (juce::logAssertion is
# compiled here), so the test runner's logger can fail the test that ran it.
target_compile_definitions(zarvin_juce PRIVATE $<$<CONFIG:Debug>:JUCE_LOG_ASSERTIONS=1>)

foreach(module ${ZARVIN_JUCE_MODULES} ${ZARVIN_JUCE_GUI_MODULES})
    if(module IN_LIST ZARVIN_JUCE_MODULES)
        target_link_libraries(zarvin_juce PRIVATE juce::${module})
    endif()
    get_target_property(_inc juce::${module} INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(_defs juce::${module} INTERFACE_COMPILE_DEFINITIONS)
    if(_inc)
        target_include_directories(zarvin_juce SYSTEM PUBLIC ${_inc})
    endif()
    if(_defs)
        target_compile_definitions(zarvin_juce PUBLIC ${_defs})
    endif()
endforeach()

target_link_libraries(zarvin_juce PUBLIC
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    juce::pkgconfig_JUCE_CURL_LINUX_DEPS)

find_package(PkgConfig REQUIRED)
pkg_check_modules(ZARVIN_ALSA IMPORTED_TARGET alsa)
pkg_check_modules(ZARVIN_FREETYPE REQUIRED IMPORTED_TARGET freetype2 fontconfig)
target_link_libraries(zarvin_juce PUBLIC PkgConfig::ZARVIN_FREETYPE)
if(ZARVIN_ALSA_FOUND)
    target_link_libraries(zarvin_juce PUBLIC PkgConfig::ZARVIN_ALSA)
    set(ZARVIN_HAVE_ALSA 1)
endif()
find_package(Threads REQUIRED)
target_link_libraries(zarvin_juce PUBLIC Threads::Threads ${CMAKE_DL_LIBS} rt)

# The window modules' own sources only: linking their module targets would
# compile the modules they depend on a second time.
add_library(zarvin_juce_gui ${ZARVIN_LIBRARY_KIND})
target_link_libraries(zarvin_juce_gui PUBLIC zarvin_juce)
target_compile_definitions(zarvin_juce_gui PRIVATE $<$<CONFIG:Debug>:JUCE_LOG_ASSERTIONS=1>)
foreach(module ${ZARVIN_JUCE_GUI_MODULES})
    get_target_property(_sources juce::${module} INTERFACE_SOURCES)
    list(FILTER _sources INCLUDE REGEX "\\.(cpp|c|mm)$")
    target_sources(zarvin_juce_gui PRIVATE ${_sources})
endforeach()

# The JUCE module headers make up most of what every source file of the program
# and its tests parses: each family of targets whose flags agree parses them
# once, into a precompiled header (zarvin_engine and zarvin_gui for the program's libraries,
# zarvin_test_support for the test, and benchmark binaries).
option(ZARVIN_PRECOMPILED_HEADERS "Precompile the JUCE module headers" ON)
set(ZARVIN_JUCE_PCH_HEADERS
    <juce_core/juce_core.h>
    <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h>
    <juce_graphics/juce_graphics.h>
    <juce_gui_basics/juce_gui_basics.h>
    <juce_audio_basics/juce_audio_basics.h>)

# zarvin_precompile_headers(<target> [EXTRA headers...]): <target> builds a
# precompiled header of the JUCE module headers (and EXTRA).
function(zarvin_precompile_headers target)
    cmake_parse_arguments(ARG "" "" "EXTRA" ${ARGN})
    if(ZARVIN_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${ZARVIN_JUCE_PCH_HEADERS} ${ARG_EXTRA})
        # Without it clang records the time of cmake_pch.hxx in the header, and
        # a header that ccache made in another build folder is refused.
        if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
        endif()
    endif()
endfunction()

# zarvin_reuse_precompiled_headers(<target> <from>): <target>, compiled with the
# same flags as <from>, uses <from>'s precompiled header.
function(zarvin_reuse_precompiled_headers target from)
    if(ZARVIN_PRECOMPILED_HEADERS AND TARGET ${from})
        target_precompile_headers(${target} REUSE_FROM ${from})
    endif()
endfunction()
