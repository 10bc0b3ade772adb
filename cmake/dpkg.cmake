# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Sets `result` to the Debian package that holds the file at `path`, as dpkg
# names it ("libc6-dev:amd64"), or to "" where dpkg does not know the file.
# On a merged /usr, dpkg may know a file only by its /lib name.
function(hi_there_dpkg_owner dpkg_query path result)
    set(${result} "" PARENT_SCOPE)
    if(NOT dpkg_query OR NOT EXISTS "${path}")
        return()
    endif()
    file(REAL_PATH "${path}" real)
    string(REGEX REPLACE "^/usr/" "/" short "${real}")
    foreach(candidate IN ITEMS "${real}" "${short}")
        execute_process(COMMAND "${dpkg_query}" --search "${candidate}"
            RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_QUIET)
        if(status EQUAL 0 AND found MATCHES "^([^:, ]+(:[a-z0-9]+)?): ")
            set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()
