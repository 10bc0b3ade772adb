# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Run by CPack on its staging tree, before it packs it, so that what Debian
# expects of a package is there without being part of `cmake --install`,
# and so that every package is the same whoever builds it, wherever and
# whenever.

set(root "${CPACK_TEMPORARY_DIRECTORY}")

if(NOT CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
    set(prefix "${root}${CPACK_PACKAGING_INSTALL_PREFIX}")
    set(doc "${prefix}/share/doc/${CPACK_PACKAGE_NAME}")

    # Manual pages are gzipped, with no file name or time stamp inside.
    file(GLOB_RECURSE pages "${prefix}/share/man/man[1-9]/*.[1-9]")
    foreach(page IN LISTS pages)
        execute_process(COMMAND gzip -9 --no-name --force "${page}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()

    file(MAKE_DIRECTORY "${doc}")
    file(COPY_FILE "${CPACK_HI_THERE_SOURCE_DIR}/packaging/copyright" "${doc}/copyright")
    if(CPACK_GENERATOR STREQUAL "DEB")
        configure_file("${CPACK_HI_THERE_SOURCE_DIR}/packaging/changelog.Debian.in"
            "${doc}/changelog.Debian" @ONLY)
        execute_process(COMMAND gzip -9 --no-name --force "${doc}/changelog.Debian"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()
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
