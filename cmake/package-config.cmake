# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Read by cpack before it makes each package.

# Packages rebuild bit for bit: every time stamp in them is the release
# date's, unless the caller has chosen one.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_HI_THERE_RELEASE_EPOCH}")
endif()

# The release tarball holds exactly the files git tracks, as they are in the
# work tree: a copy of those is packed instead of the tree itself, so that
# build directories and stray files stay out. A tree that is not the top of
# a git checkout (an unpacked tarball, even one unpacked inside some other
# repository) is packed as it is, less its builds.
if(CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
    set(tracked "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/tracked-files")
    execute_process(COMMAND git rev-parse --show-toplevel
        WORKING_DIRECTORY "${CPACK_HI_THERE_SOURCE_DIR}"
        RESULT_VARIABLE status OUTPUT_VARIABLE top ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REAL_PATH "${CPACK_HI_THERE_SOURCE_DIR}" source)
    if(status EQUAL 0 AND top STREQUAL source)
        execute_process(COMMAND git -c core.quotePath=off ls-files --cached
            WORKING_DIRECTORY "${CPACK_HI_THERE_SOURCE_DIR}"
            OUTPUT_VARIABLE files COMMAND_ERROR_IS_FATAL ANY)
        file(REMOVE_RECURSE "${tracked}")
        string(REGEX REPLACE "\n$" "" files "${files}")
        string(REPLACE "\n" ";" files "${files}")
        foreach(file IN LISTS files)
            get_filename_component(dir "${tracked}/${file}" DIRECTORY)
            file(MAKE_DIRECTORY "${dir}")
            file(COPY_FILE "${CPACK_HI_THERE_SOURCE_DIR}/${file}" "${tracked}/${file}")
        endforeach()
        set(CPACK_INSTALLED_DIRECTORIES "${tracked};/")
    else()
        # Ignore patterns match whole paths: only the tree's own builds go.
        string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" top "${source}")
        list(APPEND CPACK_IGNORE_FILES "^${top}/build[^/]*/")
    endif()
endif()
