# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# The facts about this build that more than one place needs, set here once
# as HI_THERE_FACT_<NAME> and written into one file,
# build/hi-there-facts.sh, for the checks outside CMake, so that none of
# them reads them out of CMakeCache.txt or works them out again. Shell
# syntax, one HI_THERE_<NAME>='value' a line, read one way everywhere: the
# shell sources it (Python's readers ask sh for what it set).

if(HI_THERE_LINKED_STATIC)
    set(HI_THERE_FACT_LINKING static)
else()
    set(HI_THERE_FACT_LINKING dynamic)
endif()
if(HI_THERE_FORTIFIED_PRINTF)
    set(HI_THERE_FACT_FORTIFIED printf)
else()
    set(HI_THERE_FACT_FORTIFIED none)
endif()
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " HI_THERE_FACT_EMULATOR)
# The hardening flags that the compiler accepted, and those it must accept
# by the table in cmake/hardening.cmake, comma-separated.
get_property(accepted GLOBAL PROPERTY HI_THERE_HARDENING_ACCEPTED)
list(REMOVE_DUPLICATES accepted)
list(JOIN accepted "," HI_THERE_FACT_HARDENING_ACCEPTED)
hi_there_expected_hardening(expected)
list(JOIN expected "," HI_THERE_FACT_HARDENING_EXPECTED)
# And those that the compiler is too old for, as the table's versions say.
get_property(too_old GLOBAL PROPERTY HI_THERE_HARDENING_UNAVAILABLE)
list(TRANSFORM too_old REPLACE " \\(.*\\)$" "")
list(REMOVE_DUPLICATES too_old)
list(JOIN too_old "," HI_THERE_FACT_HARDENING_TOO_OLD)
set(HI_THERE_FACT_COMPILER_VERSION "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
# Whether lld lays out the start-up code, and by which list: the one for
# this toolchain's C and C++ libraries, which bench/startup-functions
# writes.
set(HI_THERE_FACT_STARTUP_LIST "${HI_THERE_STARTUP_LIST}")
if(HI_THERE_STARTUP_LAYOUT)
    set(HI_THERE_FACT_STARTUP_LAYOUT lld)
else()
    set(HI_THERE_FACT_STARTUP_LAYOUT none)
endif()
set(HI_THERE_FACT_VERSION "${PROJECT_VERSION}")
set(HI_THERE_FACT_PACKAGE_VERSION "${HI_THERE_PACKAGE_VERSION}")
set(HI_THERE_FACT_PROCESSOR "${CMAKE_SYSTEM_PROCESSOR}")
set(HI_THERE_FACT_DEBIAN_ARCH "${HI_THERE_DEBIAN_ARCH}")
# The tarballs' name for the system, and what the legal documents say of
# the project (packaging/cpack/package.cmake).
set(HI_THERE_FACT_SYSTEM_NAME "${CPACK_SYSTEM_NAME}")
set(HI_THERE_FACT_HOMEPAGE "${HI_THERE_HOMEPAGE}")
set(HI_THERE_FACT_PROJECT_HOMEPAGE "${HI_THERE_PROJECT_HOMEPAGE}")
set(HI_THERE_FACT_CONTACT "${HI_THERE_CONTACT}")
# A build whose packages are a release's takes only an exact licence account.
if(HI_THERE_RELEASE)
    set(HI_THERE_FACT_RELEASE ON)
else()
    set(HI_THERE_FACT_RELEASE OFF)
endif()
# The machine table's row, for the scripts.
set(HI_THERE_FACT_TRIPLET "${HI_THERE_MACHINE_TRIPLET}")
set(HI_THERE_FACT_INJECTION_UNDER_QEMU "${HI_THERE_MACHINE_INJECTION}")
set(HI_THERE_FACT_COMPILER "${CMAKE_CXX_COMPILER}")
set(HI_THERE_FACT_DEBUG_SOURCE_DIR "${HI_THERE_DEBUG_SOURCE_DIR}")
# The packages' file names, in the build directory.
foreach(name IN ITEMS DEB DBGSYM TARBALL DEBUG_TARBALL SOURCE_TARBALL)
    set(HI_THERE_FACT_${name}_FILE "${CPACK_HI_THERE_${name}_FILE}")
endforeach()
# GNU binutils for the program's machine, by the target's own prefix
# (x86_64-linux-gnu-objdump), whatever the compiler: clang's llvm-objdump
# takes other options.
foreach(tool IN ITEMS objdump objcopy nm)
    string(TOUPPER "${tool}" name)
    find_program(HI_THERE_GNU_${name} NAMES ${CMAKE_LIBRARY_ARCHITECTURE}-${tool} ${tool})
    mark_as_advanced(HI_THERE_GNU_${name})
    set(HI_THERE_FACT_${name} "${HI_THERE_GNU_${name}}")
endforeach()
# The system the build ran on, as os-release(5) names it.
set(HI_THERE_FACT_OS "")
set(HI_THERE_FACT_OS_VERSION "")
if(EXISTS /etc/os-release)
    file(STRINGS /etc/os-release os_release REGEX "^(ID|VERSION_ID)=")
    foreach(line IN LISTS os_release)
        string(REGEX REPLACE "^[A-Z_]+=\"?([^\"]*)\"?$" "\\1" value "${line}")
        if(line MATCHES "^ID=")
            set(HI_THERE_FACT_OS "${value}")
        else()
            set(HI_THERE_FACT_OS_VERSION "${value}")
        endif()
    endforeach()
endif()

set(facts "")
foreach(name IN ITEMS VERSION PACKAGE_VERSION PROCESSOR DEBIAN_ARCH SYSTEM_NAME TRIPLET INJECTION_UNDER_QEMU LINKING FORTIFIED EMULATOR
        COMPILER COMPILER_VERSION HARDENING_ACCEPTED HARDENING_EXPECTED HARDENING_TOO_OLD STARTUP_LAYOUT STARTUP_LIST DEBUG_SOURCE_DIR OBJDUMP OBJCOPY NM OS OS_VERSION
        DEB_FILE DBGSYM_FILE TARBALL_FILE DEBUG_TARBALL_FILE SOURCE_TARBALL_FILE HOMEPAGE PROJECT_HOMEPAGE CONTACT RELEASE)
    # Quoted for the shell, a single quote too (O'Brien <...>).
    string(REPLACE "'" "'\\''" value "${HI_THERE_FACT_${name}}")
    string(APPEND facts "HI_THERE_${name}='${value}'\n")
endforeach()
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/hi-there-facts.sh"
    CONTENT "# Facts about this build of hi-there, written by configure.\n${facts}")
