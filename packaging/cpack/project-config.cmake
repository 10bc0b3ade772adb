# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Read by cpack before it makes each package.

# Packages rebuild bit for bit: every time stamp in them is the release
# date's, unless the caller has chosen one.
# The changelog's own date, which dpkg-buildpackage and tools/publish pass
# on, is no choice of the caller's.
set(caller_epoch OFF)
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL CPACK_HI_THERE_RELEASE_EPOCH)
    set(caller_epoch ON)
elseif(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_HI_THERE_RELEASE_EPOCH}")
endif()
include("${CPACK_HI_THERE_SOURCE_DIR}/cmake/changelog.cmake")

# The files of a commit, as git has them, in `dir` alone.
function(hi_there_unpack_commit commit dir)
    file(REMOVE_RECURSE "${dir}")
    file(MAKE_DIRECTORY "${dir}")
    execute_process(COMMAND git archive --format=tar ${commit}
        COMMAND tar -xf - -C "${dir}"
        WORKING_DIRECTORY "${CPACK_HI_THERE_SOURCE_DIR}"
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The release tarball holds exactly the files of the commit checked out, as
# git has them, and .tarball-version: uncommitted edits stay out, so that a tarball that carries
# this commit's version holds this commit. A tree that is not the top of a
# git checkout (an unpacked tarball, even one unpacked inside some other
# repository) is packed as it is, less its builds.
if(CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
    set(committed "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/committed-files")
    execute_process(COMMAND git rev-parse --show-toplevel
        WORKING_DIRECTORY "${CPACK_HI_THERE_SOURCE_DIR}"
        RESULT_VARIABLE status OUTPUT_VARIABLE top ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REAL_PATH "${CPACK_HI_THERE_SOURCE_DIR}" source)
    if(status EQUAL 0 AND top STREQUAL source)
        execute_process(COMMAND git rev-parse --verify --quiet HEAD^{commit}
            WORKING_DIRECTORY "${CPACK_HI_THERE_SOURCE_DIR}"
            RESULT_VARIABLE status OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "hi-there: ${source} has no commit to make the release tarball from")
        endif()
        execute_process(COMMAND git status --porcelain --untracked-files=no
            WORKING_DIRECTORY "${CPACK_HI_THERE_SOURCE_DIR}"
            OUTPUT_VARIABLE changed COMMAND_ERROR_IS_FATAL ANY)
        if(changed)
            message(WARNING "hi-there: the release tarball holds commit ${commit}; "
                "these uncommitted changes are left out of it:\n${changed}")
        endif()
        hi_there_unpack_commit(${commit} "${committed}")
        # The tarball is named by the version that this build was
        # configured with; a commit that says another (a release prepared
        # and not yet committed) would put that one inside.
        hi_there_read_changelog("${committed}/debian/changelog" committed)
        if(NOT committed_VERSION STREQUAL CPACK_PACKAGE_VERSION)
            message(FATAL_ERROR "hi-there: ${CPACK_SOURCE_PACKAGE_FILE_NAME}.tar.gz would hold "
                "commit ${commit}, whose version is ${committed_VERSION}, not "
                "${CPACK_PACKAGE_VERSION}: commit the release (tools/release does) first")
        endif()
        # A Debian revision (1.4.0-2) releases debian/ alone: the upstream
        # tarball stays the one that its upstream release made, from the
        # commit that added that entry, dated by it, byte for byte.
        if(NOT committed_UPSTREAM_ENTRY STREQUAL "hi-there (${committed_PACKAGE_VERSION})")
            execute_process(COMMAND git log --reverse --format=%H
                    "-S${committed_UPSTREAM_ENTRY}" ${commit} -- debian/changelog
                WORKING_DIRECTORY "${CPACK_HI_THERE_SOURCE_DIR}"
                OUTPUT_VARIABLE released COMMAND_ERROR_IS_FATAL ANY)
            string(REGEX MATCH "^[0-9a-f]+" released "${released}")
            if(NOT released)
                message(FATAL_ERROR "hi-there: no commit before ${commit} adds the changelog's "
                    "entry ${committed_UPSTREAM_ENTRY}, the upstream release that the Debian "
                    "revision ${committed_PACKAGE_VERSION} revises")
            endif()
            execute_process(COMMAND git diff --name-only ${released} ${commit} -- . ":(exclude)debian"
                WORKING_DIRECTORY "${CPACK_HI_THERE_SOURCE_DIR}"
                OUTPUT_VARIABLE upstream_changes COMMAND_ERROR_IS_FATAL ANY)
            if(upstream_changes)
                message(FATAL_ERROR "hi-there: ${committed_PACKAGE_VERSION} is a Debian revision "
                    "of ${committed_UPSTREAM_ENTRY}, released by commit ${released}, and commit "
                    "${commit} changes these files outside debian/ since, which a revision does "
                    "not: release them as a new upstream version\n${upstream_changes}")
            endif()
            hi_there_unpack_commit(${released} "${committed}")
            if(NOT caller_epoch)
                set(ENV{SOURCE_DATE_EPOCH} "${committed_UPSTREAM_EPOCH}")
            endif()
        endif()
        # The upstream version and the date of the entry that released it,
        # which configure reads where debian/ is not this project's.
        file(WRITE "${committed}/.tarball-version"
            "${committed_VERSION}\n${committed_UPSTREAM_EPOCH}\n")
        set(CPACK_INSTALLED_DIRECTORIES "${committed};/")
    else()
        # Ignore patterns match whole paths: only the tree's own builds go.
        string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" top "${source}")
        list(APPEND CPACK_IGNORE_FILES "^${top}/build[^/]*/")
    endif()
endif()
