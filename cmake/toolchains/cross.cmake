# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Cross-builds for another machine of cmake/machines.txt, named by its GNU
# triplet, with Debian's cross compiler for it (package g++-TRIPLET, in
# tools/packages PROCESSOR), and runs what it builds, the tests included,
# under the qemu user-mode emulator that the table names:
#
#   cmake -S . -B build-aarch64 --toolchain cmake/toolchains/cross.cmake -DHI_THERE_TRIPLET=aarch64-linux-gnu

# The checks that configure compiles read this file again, in projects of
# their own: the triplet goes with them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HI_THERE_TRIPLET)
if(NOT HI_THERE_TRIPLET)
    message(FATAL_ERROR "hi-there: a cross build needs the machine's GNU triplet, as "
        "cmake/machines.txt gives it: -DHI_THERE_TRIPLET=aarch64-linux-gnu")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/../machines.cmake")
hi_there_machine(triplet "${HI_THERE_TRIPLET}")

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR "${HI_THERE_MACHINE_PROCESSOR}")
set(CMAKE_CXX_COMPILER "${HI_THERE_TRIPLET}-g++")

# The emulator is a program of the build machine; the tests start it by its
# full path, as they start everything. It is cached, so that scripts that
# run the built program (tests/release/package-check) find it in the cache.
# Only the suite runs what the build makes: a package build that does not
# run it (nocheck) needs no emulator. Debian's qemu-user-static names it
# qemu-ARCH-static, its qemu-user (the only one that some releases have)
# qemu-ARCH: either does.
string(REGEX REPLACE "-static$" "" dynamic_qemu "${HI_THERE_MACHINE_QEMU}")
if(BUILD_TESTING)
    find_program(HI_THERE_QEMU NAMES "${HI_THERE_MACHINE_QEMU}" "${dynamic_qemu}" REQUIRED)
else()
    find_program(HI_THERE_QEMU NAMES "${HI_THERE_MACHINE_QEMU}" "${dynamic_qemu}")
endif()
if(HI_THERE_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${HI_THERE_QEMU}" CACHE FILEPATH
        "Runs what this build makes: qemu's user-mode emulator")
endif()

# Libraries and headers for the target (GoogleTest, libseccomp) are Debian's
# packages of its architecture, installed beside the native ones; programs
# are the build machine's own.
set(CMAKE_LIBRARY_ARCHITECTURE "${HI_THERE_TRIPLET}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
