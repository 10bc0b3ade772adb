# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# What the program carries besides its own code, and what built it, for the
# packages' notice, copyright file, Built-Using field and SBOM.
#
# A static program carries code of the C library and of GCC's runtime. Which
# files the linker took is read off its map after every link, and which
# Debian packages they came from off dpkg (cmake/scripts/list-embedded-libraries.cmake),
# into one list, build/embedded-libraries.txt, that every package file is
# written from. A dynamic program carries none of it: its list says so.

include(${CMAKE_CURRENT_LIST_DIR}/dpkg.cmake)

# The Debian package that holds `path`, and that package's version, as
# "PACKAGE VERSION" in `result`; empty where dpkg cannot tell.
function(hi_there_debian_package path result)
    set(${result} "" PARENT_SCOPE)
    hi_there_dpkg_owner("${HI_THERE_DPKG_QUERY}" "${path}" package)
    if(package)
        execute_process(COMMAND ${HI_THERE_DPKG_QUERY} --show "--showformat=\${Version}"
            "${package}" OUTPUT_VARIABLE version ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(REGEX REPLACE ":.*" "" name "${package}")
        set(${result} "${name} ${version}" PARENT_SCOPE)
    endif()
endfunction()

find_program(HI_THERE_DPKG_QUERY dpkg-query)
mark_as_advanced(HI_THERE_DPKG_QUERY)

# The tools whose versions decide the program's bytes, one "ROLE|TOOL|VERSION|
# PACKAGE VERSION" line each, for the SBOM. The linker is lld where the
# build chose it, else the compiler's own.
if(HI_THERE_STARTUP_LAYOUT)
    find_program(HI_THERE_LINKER NAMES ld.lld)
else()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-prog-name=ld
        OUTPUT_VARIABLE linker OUTPUT_STRIP_TRAILING_WHITESPACE)
    find_program(HI_THERE_LINKER NAMES "${linker}" ld)
endif()
mark_as_advanced(HI_THERE_LINKER)
set(probe "${PROJECT_BINARY_DIR}/CMakeFiles/hi-there-headers-probe.cpp")
file(WRITE "${probe}" "#include <features.h>\n")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -M -x c++ "${probe}"
    OUTPUT_VARIABLE dependencies ERROR_QUIET)
string(REGEX MATCH "[^ \\\n]*/features\\.h" c_headers "${dependencies}")
set(tools "")
foreach(tool IN ITEMS
        "compiler|${CMAKE_CXX_COMPILER}|${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}"
        "linker|${HI_THERE_LINKER}|"
        "C library headers|${c_headers}|"
        "build system|${CMAKE_COMMAND}|CMake ${CMAKE_VERSION}")
    string(REPLACE "|" ";" fields "${tool}")
    list(GET fields 1 path)
    hi_there_debian_package("${path}" package)
    string(APPEND tools "${tool}|${package}\n")
endforeach()
file(WRITE "${PROJECT_BINARY_DIR}/build-tools.txt" "${tools}")

if(HI_THERE_LINKED_STATIC)
    # Where dpkg cannot say where the C library comes from, it cannot say it
    # of the rest either: the packages then name none of them.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.a
        OUTPUT_VARIABLE libc OUTPUT_STRIP_TRAILING_WHITESPACE)
    hi_there_debian_package("${libc}" libc_package)
    if(libc_package)
        set(HI_THERE_EMBEDDED_ORIGIN dpkg)
    else()
        set(HI_THERE_EMBEDDED_ORIGIN unknown)
        message(STATUS "hi-there: dpkg cannot tell which Debian packages the static C and C++ "
            "libraries come from; the packages will not name them")
    endif()
    set(map "${PROJECT_BINARY_DIR}/hi-there.map")
    target_link_options(hi-there PRIVATE "LINKER:-Map=${map}")
else()
    set(HI_THERE_EMBEDDED_ORIGIN none)
    set(map "")
endif()

set(embedded "${PROJECT_BINARY_DIR}/embedded-libraries.txt")
add_custom_command(OUTPUT "${embedded}"
    COMMAND ${CMAKE_COMMAND} -D "ORIGIN=${HI_THERE_EMBEDDED_ORIGIN}" -D "MAP=${map}"
        -D "OUTPUT=${embedded}" -D "DPKG_QUERY=${HI_THERE_DPKG_QUERY}"
        -P "${CMAKE_CURRENT_LIST_DIR}/scripts/list-embedded-libraries.cmake"
    DEPENDS hi-there "${CMAKE_CURRENT_LIST_DIR}/scripts/list-embedded-libraries.cmake"
    COMMENT "Listing the libraries linked into hi-there"
    VERBATIM)
add_custom_target(embedded-libraries ALL DEPENDS "${embedded}")

# What a distributor offers beside the static program (the C library's
# licence asks for its source and for what relinks the program):
# `cmake --build build --target corresponding_source`. Only this target
# needs python3 (to give apt deb-src lines of its own).
find_program(HI_THERE_PYTHON python3)
mark_as_advanced(HI_THERE_PYTHON)
add_custom_target(corresponding_source
    COMMAND ${CMAKE_COMMAND} -D "BINARY_DIR=${PROJECT_BINARY_DIR}" -D "CPACK=${CMAKE_CPACK_COMMAND}"
        -D "PYTHON=${HI_THERE_PYTHON}" -P "${CMAKE_CURRENT_LIST_DIR}/scripts/corresponding-source.cmake"
    DEPENDS "${embedded}"
    COMMENT "Fetching the source that is offered beside the program"
    VERBATIM)
