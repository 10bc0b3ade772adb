# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Writes BINARY_DIR/corresponding-source/: what a distributor of the static
# program offers beside it, as the GNU C Library's licence (LGPL-2.1, §6)
# asks: the Debian source packages that the .deb's Built-Using names, at
# exactly those versions, and hi-there's own release tarball, from which
# the program can be rebuilt and relinked with a changed library.
#
#   cmake -D BINARY_DIR=DIR -D CPACK=PATH -D PYTHON=PATH -P corresponding-source.cmake
#
# Run by the corresponding_source target.

cmake_minimum_required(VERSION 3.25)

set(hi_there_python "${PYTHON}")
set(hi_there_source_dir "${CMAKE_CURRENT_LIST_DIR}/..")
set(hi_there_binary_dir "${BINARY_DIR}")
include(${CMAKE_CURRENT_LIST_DIR}/legal-documents.cmake)
hi_there_embedded_state(embedded_state)
if(embedded_state STREQUAL "unknown")
    message(FATAL_ERROR "corresponding_source: dpkg could not tell which packages the libraries "
        "linked into hi-there come from (${BINARY_DIR}/embedded-libraries.txt), so it cannot "
        "fetch their source")
endif()
hi_there_built_using(built_using static_built_using)

set(out "${BINARY_DIR}/corresponding-source")
file(REMOVE_RECURSE "${out}")
file(MAKE_DIRECTORY "${out}")
set(wanted "")
string(REPLACE ", " ";" entries "${built_using}")
foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^([^ ]+) \\(= ([^)]+)\\)$")
        message(FATAL_ERROR "corresponding_source: not a Built-Using entry: ${entry}")
    endif()
    list(APPEND wanted "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
endforeach()
if(wanted)
    if(NOT PYTHON)
        message(FATAL_ERROR "corresponding_source: python3 is needed to fetch the Debian sources")
    endif()
    execute_process(COMMAND "${PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/fetch-debian-sources.py"
        "${BINARY_DIR}/CMakeFiles/corresponding-source-apt" "${out}" ${wanted}
        COMMAND_ERROR_IS_FATAL ANY)
endif()

# hi-there's own source, as the release tarball has it.
execute_process(COMMAND "${CPACK}" --config CPackSourceConfig.cmake
    WORKING_DIRECTORY "${BINARY_DIR}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS "${BINARY_DIR}/CPackSourceConfig.cmake" name REGEX "^set\\(CPACK_SOURCE_PACKAGE_FILE_NAME ")
string(REGEX REPLACE "^set\\(CPACK_SOURCE_PACKAGE_FILE_NAME \"([^\"]*)\"\\)$" "\\1" name "${name}")
file(COPY_FILE "${BINARY_DIR}/${name}.tar.gz" "${out}/${name}.tar.gz")
message(STATUS "corresponding_source: ${name}.tar.gz")
file(GLOB made RELATIVE "${out}" "${out}/*")
list(JOIN made "\n  " made)
message(STATUS "corresponding_source: ${out} holds:\n  ${made}")
