# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Who answers for the packages: the copyright files' Upstream-Contact, and,
# as debian/control's Maintainer, the .debs'. An address under a domain
# kept for examples and tests (RFC 2606, RFC 6761) reaches nobody; a build
# whose packages are published (HI_THERE_RELEASE, which tools/publish sets)
# refuses one, and so does tools/publish itself, before it builds
# (tools/check-contact.cmake).

# Sets `result` to debian/control's Maintainer in `source_dir`; empty for a
# tree without debian/.
function(hi_there_maintainer source_dir result)
    set(maintainer "")
    if(EXISTS "${source_dir}/debian/control")
        file(STRINGS "${source_dir}/debian/control" maintainer REGEX "^Maintainer:" LIMIT_COUNT 1)
    endif()
    string(REGEX REPLACE "^Maintainer:[ \t]*" "" maintainer "${maintainer}")
    set(${result} "${maintainer}" PARENT_SCOPE)
endfunction()

# Stops where `contact` is no NAME <ADDRESS>, and, for a release, where it
# is a placeholder or not debian/control's Maintainer, `maintainer`. A
# build of a tree without debian/ that names no contact names none.
function(hi_there_check_contact contact maintainer release)
    if(contact STREQUAL "" AND maintainer STREQUAL "" AND NOT release)
        return()
    endif()
    if(NOT contact MATCHES "^[^<>]+ <[^<>@ ]+@([^<>@ ]+)>$")
        message(FATAL_ERROR "hi-there: HI_THERE_CONTACT is \"${contact}\", not NAME <ADDRESS>")
    endif()
    string(TOLOWER "${CMAKE_MATCH_1}" domain)
    if(NOT release)
        return()
    endif()
    if(domain MATCHES "(^|\\.)(example\\.(com|net|org)|example|invalid|localhost|test)$")
        message(FATAL_ERROR "hi-there: the contact ${contact} is a placeholder (its domain "
            "is kept for examples and tests), and a published release must name someone who "
            "answers: set debian/control's Maintainer (and HI_THERE_CONTACT, if set) to a "
            "real address")
    endif()
    if(NOT contact STREQUAL maintainer)
        message(FATAL_ERROR "hi-there: HI_THERE_CONTACT is ${contact}, and the .debs "
            "name debian/control's Maintainer, ${maintainer}: a release names one contact")
    endif()
endfunction()
