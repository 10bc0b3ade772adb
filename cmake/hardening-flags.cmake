# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# The compiler flags of the OpenSSF compiler hardening guide that the build
# uses, each with the first GCC and clang versions that have it, as the
# guide's own table gives them; for -fno-strict-overflow, where the guide
# names no clang version, the oldest clang tried here. The control-flow
# flags are each machine's own (cmake/machines.txt says which); the
# _FORTIFY_SOURCE level needs the C library too. A flag that the compiler
# rejects although it is at least that version is a fault: a misspelt or
# broken flag, never merely a missing one. The linker options (-z relro,
# -z now, -z noexecstack) are binutils' and lld's of any version in use,
# and every rejection of one is such a fault. README.md shows this table in
# a block that cmake/scripts/readme-hardening.cmake writes from it.
set(HI_THERE_HARDENING_FLAGS
    # flag                           GCC     clang
    "-Wformat                        2.95.3  4.0"
    "-Wformat=2                      2.95.3  4.0"
    "-Wconversion                    2.95.3  4.0"
    "-Wimplicit-fallthrough          7.0     4.0"
    "-Werror=format-security         2.95.3  4.0"
    "-fstack-protector-strong        4.9     6.0"
    "-fstack-clash-protection        8.0     11.0"
    "-fno-delete-null-pointer-checks 3.0     7.0"
    "-fno-strict-overflow            4.2     14.0"
    "-fno-strict-aliasing            2.95.3  2.9"
    "-fcf-protection=full            8.0     7.0"
    "-mbranch-protection=standard    9.0     8.0"
    "-fstrict-flex-arrays=3          13.0    16.0"
    "-ftrivial-auto-var-init=zero    12.0    8.0"
    "-D_FORTIFY_SOURCE=3             12.0    9.0"
)
set(HI_THERE_CONTROL_FLOW_FLAGS -fcf-protection=full -mbranch-protection=standard)

# Used with every toolchain: definitions that need no compiler version
# (checks in the standard library's containers and strings that catch an
# out-of-range index), and the linker's options.
set(HI_THERE_HARDENING_DEFINITIONS _GLIBCXX_ASSERTIONS)
set(HI_THERE_HARDENING_LINKER_OPTIONS "-z relro" "-z now" "-z noexecstack")
list(TRANSFORM HI_THERE_HARDENING_DEFINITIONS PREPEND -D OUTPUT_VARIABLE HI_THERE_HARDENING_ALWAYS)
list(APPEND HI_THERE_HARDENING_ALWAYS ${HI_THERE_HARDENING_LINKER_OPTIONS})
