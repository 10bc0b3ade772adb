# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Sets `result` to the Debian package that holds the file at `path`, as dpkg
# names it ("libc6-dev:amd64"), or to "" where dpkg does not know the file.
# On a merged /usr, dpkg may know a file only by its /lib name. Where a
# package diverts the path (binutils-multiarch diverts the binutils'
# programs), dpkg lists both packages and the diversion: the file there is
# the diverting package's, and the one diverted to is the other's.
function(hi_there_dpkg_owner dpkg_query path result)
    set(${result} "" PARENT_SCOPE)
    if(NOT dpkg_query OR NOT EXISTS "${path}")
        return()
    endif()
    file(REAL_PATH "${path}" real)
    string(REGEX REPLACE "^/usr/" "/" short "${real}")
    foreach(candidate IN ITEMS "${real}" "${short}")
        hi_there_dpkg_search("${dpkg_query}" "${candidate}" owners diverter from to)
        list(FIND owners "${diverter}" diverting)
        if(diverter AND from STREQUAL candidate AND NOT diverting EQUAL -1)
            set(owners "${diverter}")
        elseif(diverter AND to STREQUAL candidate)
            hi_there_dpkg_search("${dpkg_query}" "${from}" owners diverter from to)
            list(REMOVE_ITEM owners "${diverter}")
        endif()
        if(owners)
            list(GET owners 0 owner)
            set(${result} "${owner}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()

# What `dpkg-query --search path` says of the path itself: the packages
# that hold it, and the diversion of it, if any (the diverting package,
# and the paths diverted from and to).
function(hi_there_dpkg_search dpkg_query path owners diverter from to)
    execute_process(COMMAND "${dpkg_query}" --search "${path}"
        RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_QUIET)
    set(packages "")
    set(by "")
    set(diverted_from "")
    set(diverted_to "")
    if(status EQUAL 0)
        string(REPLACE "\n" ";" lines "${found}")
        foreach(line IN LISTS lines)
            if(line MATCHES "^diversion by ([^ ]+) (from|to): (.*)$")
                set(by "${CMAKE_MATCH_1}")
                set(diverted_${CMAKE_MATCH_2} "${CMAKE_MATCH_3}")
            elseif(line MATCHES "^([^:, ]+(:[a-z0-9]+)?(, [^:, ]+(:[a-z0-9]+)?)*): (.*)$"
                    AND CMAKE_MATCH_5 STREQUAL path)
                string(REPLACE ", " ";" packages "${CMAKE_MATCH_1}")
            endif()
        endforeach()
    endif()
    set(${owners} "${packages}" PARENT_SCOPE)
    set(${diverter} "${by}" PARENT_SCOPE)
    set(${from} "${diverted_from}" PARENT_SCOPE)
    set(${to} "${diverted_to}" PARENT_SCOPE)
endfunction()
