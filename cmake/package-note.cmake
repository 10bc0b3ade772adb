# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# The program names its package in an ELF note, systemd's package metadata
# (.note.package, type FDO_PACKAGING_METADATA), which systemd-coredump and
# `systemd-analyze inspect-elf` read: a crash or a core then says which
# package, version and architecture it came from. The note is written by
# the assembler, since lld has no option for it. It is allocated, in the
# program's first, read-only segment, because a core dump holds only what
# was loaded; it is never executed.

set(fields "\"type\":\"deb\"")
if(HI_THERE_FACT_OS)
    string(APPEND fields ",\"os\":\"${HI_THERE_FACT_OS}\"")
endif()
if(HI_THERE_FACT_OS_VERSION)
    string(APPEND fields ",\"osVersion\":\"${HI_THERE_FACT_OS_VERSION}\"")
endif()
string(APPEND fields ",\"name\":\"${PROJECT_NAME}\"")
string(APPEND fields ",\"version\":\"${HI_THERE_FACT_PACKAGE_VERSION}\"")
string(APPEND fields ",\"architecture\":\"${HI_THERE_FACT_DEBIAN_ARCH}\"")
set(HI_THERE_PACKAGE_NOTE "{${fields}}")
# The assembler's string escapes its quotes.
string(REPLACE "\"" "\\\"" quoted "${HI_THERE_PACKAGE_NOTE}")
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/package-note.cpp" CONTENT [=[
// Written by configure from cmake/package-note.cmake: the package note.
// Name "FDO", type 0xcafe1a7e, and the metadata as a NUL-terminated string.
asm(R"(
    .pushsection .note.package, "aR", %note
    .p2align 2
    .long 4
    .long 2f - 1f
    .long 0xcafe1a7e
    .asciz "FDO"
1:  .asciz "@quoted@"
2:  .p2align 2
    .popsection
)");
]=] @ONLY)
target_sources(hi-there PRIVATE "${PROJECT_BINARY_DIR}/package-note.cpp")
# The note that a reader takes is the first: systemd-coredump and
# `systemd-analyze inspect-elf` show no other. A start file may bring one
# of its own (Debian 13's cross rcrt1.o names cross-toolchain-base), and it
# is linked first; the link puts the program's own before every other.
set(HI_THERE_PACKAGE_NOTE_SCRIPT "${PROJECT_BINARY_DIR}/package-note.ld")
file(CONFIGURE OUTPUT "${HI_THERE_PACKAGE_NOTE_SCRIPT}" CONTENT [=[
/* Written by configure from cmake/package-note.cmake: hi-there's package
   note first in .note.package, where the linker would put it after a start
   file's. */
SECTIONS
{
  .note.package : { KEEP(*package-note.cpp.o(.note.package)) KEEP(*(.note.package)) }
}
INSERT AFTER .note.gnu.build-id;
]=])
target_link_options(hi-there PRIVATE "LINKER:-T,${HI_THERE_PACKAGE_NOTE_SCRIPT}")
set_property(TARGET hi-there APPEND PROPERTY LINK_DEPENDS "${HI_THERE_PACKAGE_NOTE_SCRIPT}")
