# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# These run inside cpack, whose own policy settings are old.
cmake_policy(VERSION 3.25)

# Run by CPack on its staging tree, before it packs it, so that what the
# tarball carries beside the program is there without being part of
# `cmake --install`, and so that every package is the same whoever builds
# it, wherever and whenever.
# dh_strip, dh_compress and dh_fixperms cannot be reused: they work only on
# a debian/ package tree, which the tarballs, built on any system, do not
# have; so these steps run the same commands, and package-check holds the
# .deb's program and the tarball's to the same bytes.

set(root "${CPACK_TEMPORARY_DIRECTORY}")

# Writes the debug file of the program `shipped` under
# `tree`/`under`/.build-id/, named by its build ID, and links the program to
# it, as dh_strip does for the .deb's hi-there-dbgsym, with the same
# commands, so that the tarball's program is the .deb's, byte for byte.
# Fails unless the shipped program and the build it was stripped from
# carry the same 160-bit build ID.
function(hi_there_debug_file shipped tree under)
    foreach(program IN ITEMS "${shipped}" "${CPACK_HI_THERE_BINARY_DIR}/hi-there")
        execute_process(COMMAND "${CPACK_HI_THERE_READELF}" --notes --wide "${program}"
            OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
        if(NOT notes MATCHES "Build ID: ([0-9a-f]+)")
            message(FATAL_ERROR "hi-there: ${program} has no build ID")
        endif()
        list(APPEND ids "${CMAKE_MATCH_1}")
    endforeach()
    list(GET ids 0 id)
    list(REMOVE_DUPLICATES ids)
    string(LENGTH "${id}" length)
    if(NOT ids STREQUAL id OR NOT length EQUAL 40)
        message(FATAL_ERROR "hi-there: the shipped program's build ID is not the 160-bit one "
            "of the build it was stripped from: ${ids}")
    endif()
    string(SUBSTRING "${id}" 0 2 head)
    string(SUBSTRING "${id}" 2 -1 rest)
    set(file "${tree}/${under}/.build-id/${head}/${rest}.debug")
    file(MAKE_DIRECTORY "${tree}/${under}/.build-id/${head}")
    execute_process(COMMAND "${CPACK_HI_THERE_OBJCOPY}" --only-keep-debug
        --compress-debug-sections "${CPACK_HI_THERE_BINARY_DIR}/hi-there" "${file}"
        COMMAND_ERROR_IS_FATAL ANY)
    file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    execute_process(COMMAND "${CPACK_HI_THERE_OBJCOPY}" --add-gnu-debuglink "${file}" "${shipped}"
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()


if(NOT CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
    set(prefix "${root}${CPACK_PACKAGING_INSTALL_PREFIX}")

    # Manual pages are gzipped, with no file name or time stamp inside.
    file(GLOB_RECURSE pages "${prefix}/share/man/man[1-9]/*.[1-9]")
    foreach(page IN LISTS pages)
        execute_process(COMMAND gzip -9 --no-name --force "${page}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()

    # The debug tarball's tree, which finish-packages.cmake packs.
    set(debug "${CPACK_TOPLEVEL_DIRECTORY}/debug")
    file(REMOVE_RECURSE "${debug}")
    hi_there_debug_file("${prefix}/bin/hi-there" "${debug}/${CPACK_PACKAGE_FILE_NAME}" lib/debug)

    # What the program carries, and under what licences, as the .deb says
    # it, with the licence texts, since a tarball may go to any Linux system.
    set(DOC_DIR "${prefix}/share/doc/${CPACK_PACKAGE_NAME}")
    set(PROGRAM "${prefix}/bin/hi-there")
    set(TEXTS LICENSES)
    include("${CPACK_HI_THERE_BINARY_DIR}/legal-documents.cmake")
endif()

# The builder's umask and clock do not reach the packages: directories and
# programs are 0755, other files 0644, and every time stamp is the one the
# package build was given.
execute_process(
    COMMAND find "${root}" -type d -exec chmod 0755 {} +
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND find "${root}" -type f -perm /0111 -exec chmod 0755 {} +
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND find "${root}" -type f ! -perm /0111 -exec chmod 0644 {} +
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND find "${root}" -exec touch --no-dereference --date "@$ENV{SOURCE_DATE_EPOCH}" {} +
    COMMAND_ERROR_IS_FATAL ANY)
