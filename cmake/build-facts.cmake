# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Writes the facts about this build that the checks outside CMake need into
# one file, build/hi-there-facts.sh, so that none of them reads them out of
# CMakeCache.txt or works them out again. Shell syntax, one
# HI_THERE_NAME='value' a line; `source` it, or read it line by line.

if(HI_THERE_LINKED_STATIC)
    set(linking static)
else()
    set(linking dynamic)
endif()
if(HI_THERE_FORTIFIED_PRINTF)
    set(fortified printf)
else()
    set(fortified none)
endif()
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
set(facts "")
foreach(fact IN ITEMS
        "VERSION=${PROJECT_VERSION}"
        "PROCESSOR=${CMAKE_SYSTEM_PROCESSOR}"
        "DEBIAN_ARCH=${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}"
        "LINKING=${linking}"
        "FORTIFIED=${fortified}"
        "EMULATOR=${emulator}"
        "COMPILER=${CMAKE_CXX_COMPILER}")
    string(FIND "${fact}" "'" quote)
    if(NOT quote EQUAL -1)
        message(FATAL_ERROR "hi-there: a build fact cannot hold a single quote: ${fact}")
    endif()
    string(REGEX REPLACE "^([A-Z_]+)=" "\\1='" fact "${fact}")
    string(APPEND facts "HI_THERE_${fact}'\n")
endforeach()
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/hi-there-facts.sh"
    CONTENT "# Facts about this build of hi-there, written by configure.\n${facts}")
