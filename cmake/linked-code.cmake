# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# What the program carries besides its own code, and what built it, for the
# packages' notice, copyright file, Built-Using field and SBOM.
#
# A static program carries code of the C library and of GCC's runtime. Which
# files the linker took is read off its map after every link, and which
# Debian packages they came from off dpkg (cmake/scripts/list-embedded-libraries.cmake),
# into one list, build/embedded-libraries.txt, that every package file is
# written from. A dynamic program loads the libraries when it runs, and
# carries only the start files: its list names those.

include(${CMAKE_CURRENT_LIST_DIR}/dpkg.cmake)

# The Debian package that holds `path`, that package's version and its
# Architecture as dpkg reports it (`all` for one that serves every
# machine), as "PACKAGE VERSION ARCHITECTURE" in `result`; empty where dpkg
# cannot tell.
function(hi_there_debian_package path result)
    set(${result} "" PARENT_SCOPE)
    hi_there_dpkg_owner("${HI_THERE_DPKG_QUERY}" "${path}" package)
    if(package)
        execute_process(COMMAND ${HI_THERE_DPKG_QUERY} --show "--showformat=\${Version} \${Architecture}"
            "${package}" OUTPUT_VARIABLE fields ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(REGEX REPLACE ":.*" "" name "${package}")
        set(${result} "${name} ${fields}" PARENT_SCOPE)
    endif()
endfunction()

find_program(HI_THERE_DPKG_QUERY dpkg-query)
mark_as_advanced(HI_THERE_DPKG_QUERY)

# The tools whose versions decide the program's and the packages' bytes,
# one "ROLE|TOOL|VERSION|PACKAGE VERSION ARCHITECTURE" line each, for the
# SBOM. The linker is lld where the build chose it, else the compiler's own.
if(HI_THERE_STARTUP_LAYOUT)
    find_program(HI_THERE_LINKER NAMES ld.lld)
else()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-prog-name=ld
        OUTPUT_VARIABLE linker OUTPUT_STRIP_TRAILING_WHITESPACE)
    find_program(HI_THERE_LINKER NAMES "${linker}" ld)
endif()
mark_as_advanced(HI_THERE_LINKER)
# The headers that the program's source takes in: the C++ library's, the C
# library's, and the kernel's, which its errno and signal headers include.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -M -x c++ "${PROJECT_SOURCE_DIR}/main.cpp"
    OUTPUT_VARIABLE dependencies ERROR_QUIET)
string(REGEX MATCH "[^ \\\n]*/c\\+\\+/[0-9]+/cerrno" cxx_headers "${dependencies}")
string(REGEX MATCH "[^ \\\n]*/features\\.h" c_headers "${dependencies}")
string(REGEX MATCH "[^ \\\n]*/(linux|asm|asm-generic)/[^ \\\n]*\\.h" kernel_headers "${dependencies}")
# GCC's own programs: the compiler proper and the linker's driver, which the
# compiler driver runs, and the assembler. Clang has them built in.
set(gcc_parts "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    foreach(part IN ITEMS cc1plus collect2 as)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-prog-name=${part}
            OUTPUT_VARIABLE part_path OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT IS_ABSOLUTE "${part_path}")
            find_program(part_path_found NAMES "${part_path}" NO_CACHE)
            set(part_path "${part_path_found}")
        endif()
        set(gcc_${part} "${part_path}")
    endforeach()
endif()
foreach(tool IN ITEMS dpkg-deb tar gzip)
    string(MAKE_C_IDENTIFIER "HI_THERE_${tool}" variable)
    find_program(${variable} ${tool})
    mark_as_advanced(${variable})
endforeach()
# dpkg-deb compresses a .deb's members with the xz library it is linked
# with, not with the xz program.
set(liblzma "")
if(HI_THERE_dpkg_deb)
    execute_process(COMMAND ldd "${HI_THERE_dpkg_deb}" OUTPUT_VARIABLE linked ERROR_QUIET)
    string(REGEX MATCH "=> (/[^ ]*/liblzma\\.so[^ ]*)" found "${linked}")
    set(liblzma "${CMAKE_MATCH_1}")
endif()
set(tools "")
foreach(tool IN ITEMS
        "compiler|${CMAKE_CXX_COMPILER}|${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}"
        "compiler proper (cc1plus)|${gcc_cc1plus}|"
        "linker driver (collect2)|${gcc_collect2}|"
        "assembler|${gcc_as}|"
        "linker|${HI_THERE_LINKER}|"
        "C++ library headers|${cxx_headers}|"
        "C library headers|${c_headers}|"
        "kernel headers|${kernel_headers}|"
        "build system|${CMAKE_COMMAND}|CMake ${CMAKE_VERSION}"
        "stripping tools (strip, objcopy)|${CMAKE_STRIP}|"
        "package builder|${HI_THERE_dpkg_deb}|"
        "package compressor (liblzma, which dpkg-deb is linked with)|${liblzma}|"
        "archiver|${HI_THERE_tar}|"
        "tarball compressor|${HI_THERE_gzip}|")
    string(REPLACE "|" ";" fields "${tool}")
    list(GET fields 0 role)
    list(GET fields 1 path)
    list(GET fields 2 version)
    hi_there_debian_package("${path}" package)
    # One line for each package, naming all its roles: binutils may
    # assemble, link and strip.
    string(MAKE_C_IDENTIFIER "${package}" key)
    if(package AND DEFINED roles_${key})
        string(APPEND roles_${key} " and ${role}")
    else()
        set(roles_${key} "${role}")
        list(APPEND keys "${key}|${path}|${version}|${package}")
    endif()
endforeach()
set(tools "")
foreach(entry IN LISTS keys)
    string(REGEX MATCH "^([^|]*)\\|(.*)$" entry "${entry}")
    string(APPEND tools "${roles_${CMAKE_MATCH_1}}|${CMAKE_MATCH_2}\n")
endforeach()
file(WRITE "${PROJECT_BINARY_DIR}/build-tools.txt" "${tools}")

if(HI_THERE_LINKED_STATIC)
    # Where dpkg cannot say where one of the static libraries comes from,
    # the packages name none of them, and say that their origin is unknown.
    set(unknown "")
    foreach(library IN LISTS HI_THERE_STATIC_LIBRARIES)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
            OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
        hi_there_debian_package("${path}" package)
        if(NOT package)
            list(APPEND unknown "${path}")
        endif()
    endforeach()
    if(unknown)
        set(HI_THERE_EMBEDDED_ORIGIN unknown)
        list(JOIN unknown ", " unknown)
        message(WARNING "hi-there: dpkg cannot tell which Debian package holds ${unknown}; the "
            "packages will say that the origin of the libraries linked into the program is "
            "unknown, and name no source package")
    else()
        set(HI_THERE_EMBEDDED_ORIGIN dpkg)
    endif()
elseif(HI_THERE_DPKG_QUERY)
    set(HI_THERE_EMBEDDED_ORIGIN dpkg)
else()
    set(HI_THERE_EMBEDDED_ORIGIN unknown)
endif()
# Even a dynamic program holds the start files that the compiler links into
# every program; the map says which.
set(map "${PROJECT_BINARY_DIR}/hi-there.map")
target_link_options(hi-there PRIVATE "LINKER:-Map=${map}")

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
# `cmake --build build --target corresponding_source`. It and the packages
# need python3 with python3-debian (to give apt deb-src lines of its own,
# and to write the packages' legal documents); building the program does not. It runs on the
# build machine, whatever the target.
include(${CMAKE_CURRENT_LIST_DIR}/python.cmake)
hi_there_find_python(HI_THERE_PYTHON NO_CMAKE_FIND_ROOT_PATH)
mark_as_advanced(HI_THERE_PYTHON)
add_custom_target(corresponding_source
    COMMAND ${CMAKE_COMMAND} -D "BINARY_DIR=${PROJECT_BINARY_DIR}" -D "CPACK=${CMAKE_CPACK_COMMAND}"
        -D "PYTHON=${HI_THERE_PYTHON}" -P "${PROJECT_SOURCE_DIR}/packaging/corresponding-source.cmake"
    DEPENDS "${embedded}"
    COMMENT "Fetching the source that is offered beside the program"
    VERBATIM)
