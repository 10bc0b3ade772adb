# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Cross-builds for 64-bit Arm Linux with Debian's cross compiler (package
# g++-aarch64-linux-gnu), and runs what it builds, the tests included, under
# qemu's user-mode emulator (package qemu-user-static):
#
#   cmake -S . -B build-aarch64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The emulator is a program of the build machine; the tests start it by its
# full path, as they start everything. It is cached, so that scripts that
# run the built program (tests/release/package-check) find it in the cache.
find_program(HI_THERE_QEMU qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${HI_THERE_QEMU}" CACHE FILEPATH
    "Runs what this build makes: qemu's user-mode emulator")

# Libraries and headers for the target (GoogleTest, libseccomp) are Debian's
# arm64 packages, installed beside the native ones; programs are the build
# machine's own.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
