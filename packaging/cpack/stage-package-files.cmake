# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# These run inside cpack, whose own policy settings are old.
cmake_policy(VERSION 3.25)

# Run by CPack on its staging tree, before it packs it, so that what Debian
# expects of a package is there without being part of `cmake --install`,
# and so that every package is the same whoever builds it, wherever and
# whenever.

set(root "${CPACK_TEMPORARY_DIRECTORY}")

if(NOT CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
    # A version with no changelog entry of its own would be packaged under
    # the previous version's.
    set(changelog "${CPACK_HI_THERE_SOURCE_DIR}/packaging/changelog.Debian.in")
    set(version "${CPACK_DEBIAN_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
    file(READ "${changelog}" newest LIMIT 200)
    string(REGEX MATCH "^[^\n]*" newest "${newest}")
    string(FIND "${newest}" "${CPACK_PACKAGE_NAME} (${version}) " at)
    if(NOT at EQUAL 0)
        message(FATAL_ERROR "hi-there: ${changelog} has no entry for ${version}, the version "
            "being packaged; its newest is: ${newest}\nPrepare a release with tools/release.")
    endif()

    set(prefix "${root}${CPACK_PACKAGING_INSTALL_PREFIX}")
    set(doc "${prefix}/share/doc/${CPACK_PACKAGE_NAME}")

    # Manual pages are gzipped, with no file name or time stamp inside.
    file(GLOB_RECURSE pages "${prefix}/share/man/man[1-9]/*.[1-9]")
    foreach(page IN LISTS pages)
        execute_process(COMMAND gzip -9 --no-name --force "${page}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()

    # What the program carries, and under what licences, from the one table
    # of licences and what was linked. A .deb points to the texts that
    # Debian keeps in /usr/share/common-licenses; a tarball, which may go
    # to any Linux system, carries them.
    set(hi_there_python "${CPACK_HI_THERE_PYTHON}")
    set(hi_there_source_dir "${CPACK_HI_THERE_SOURCE_DIR}")
    set(hi_there_binary_dir "${CPACK_HI_THERE_BINARY_DIR}")
    include("${CPACK_HI_THERE_SOURCE_DIR}/cmake/package-docs.cmake")
    if(CPACK_GENERATOR STREQUAL "DEB")
        set(texts common)
    else()
        set(texts LICENSES)
    endif()
    # What a dynamic program's .deb will depend on, as CPack asks
    # dpkg-shlibdeps too, so that the SBOM, the same in both packages, says it.
    set(depends "")
    if(NOT CPACK_HI_THERE_LINKED_STATIC)
        set(shlibs "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
        file(REMOVE_RECURSE "${shlibs}")
        file(WRITE "${shlibs}/debian/control" "Source: ${CPACK_PACKAGE_NAME}\n\nPackage: ${CPACK_PACKAGE_NAME}\nArchitecture: any\n")
        # Its own words reach the terminal: where it fails, they say why.
        execute_process(COMMAND dpkg-shlibdeps -O "${prefix}/bin/hi-there"
            WORKING_DIRECTORY "${shlibs}" OUTPUT_VARIABLE depends
            OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
        file(REMOVE_RECURSE "${shlibs}")
    endif()
    # `--option=value`, as an empty value is still an argument.
    hi_there_legal_documents(ignored docs "--out=${doc}" "--texts=${texts}"
        "--version=${CPACK_PACKAGE_VERSION}" "--processor=${CPACK_HI_THERE_PROCESSOR}"
        "--system-name=${CPACK_SYSTEM_NAME}" "--deb-arch=${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}"
        "--homepage=${CPACK_HI_THERE_HOMEPAGE}" "--source-tarball=${CPACK_HI_THERE_SOURCE_TARBALL_FILE}"
        "--program=${prefix}/bin/hi-there" "--depends=${depends}"
        "--project-homepage=${CPACK_HI_THERE_PROJECT_HOMEPAGE}"
        "--artefact=${CPACK_HI_THERE_DEB_FILE}" "--artefact=${CPACK_HI_THERE_DBGSYM_FILE}"
        "--artefact=${CPACK_HI_THERE_TARBALL_FILE}" "--artefact=${CPACK_HI_THERE_DEBUG_TARBALL_FILE}")

    if(CPACK_GENERATOR STREQUAL "DEB")
        configure_file("${CPACK_HI_THERE_SOURCE_DIR}/packaging/changelog.Debian.in"
            "${doc}/changelog.Debian" @ONLY)
        execute_process(COMMAND gzip -9 --no-name --force "${doc}/changelog.Debian"
            COMMAND_ERROR_IS_FATAL ANY)
        # The static program's own overrides come after those of every build.
        file(MAKE_DIRECTORY "${prefix}/share/lintian/overrides")
        file(READ "${CPACK_HI_THERE_SOURCE_DIR}/packaging/lintian-overrides" overrides)
        if(CPACK_HI_THERE_LINKED_STATIC)
            file(READ "${CPACK_HI_THERE_SOURCE_DIR}/packaging/lintian-overrides-static" more)
            string(REGEX REPLACE "^(#[^\n]*\n)+\n" "" more "${more}")
            string(APPEND overrides "\n${more}")
        endif()
        file(WRITE "${prefix}/share/lintian/overrides/${CPACK_PACKAGE_NAME}" "${overrides}")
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
