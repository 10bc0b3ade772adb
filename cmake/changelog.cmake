# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# The version and its release date, kept in one place, debian/changelog's
# newest entry, and read from it here, before project():
#
#   HI_THERE_CHANGELOG_VERSION   the upstream version, 1.4.0, for project()
#   HI_THERE_PACKAGE_VERSION     the package's, 1.4.0-1, as the .debs' file
#                                names have it (without an epoch)
#   HI_THERE_RELEASE_DATE        its date, 2026-12-21, shown in the manual page
#   HI_THERE_RELEASE_TIME        and time of day, 14:10:00, both in UTC
#   HI_THERE_RELEASE_EPOCH       the same as seconds, which stamp the
#                                tarballs' files, as dpkg-buildpackage takes
#                                SOURCE_DATE_EPOCH from the same entry
#
# The release tarball carries its upstream version and date in
# .tarball-version, which its packing writes from the entry that released
# it (packaging/cpack/project-config.cmake): a distribution replaces
# debian/, never that, so a tarball builds without debian/ or with a
# distribution's own, whose changelog gives only the package's version and
# time stamps (1.4.0-0ubuntu1, any source name, an epoch, a date in any time
# zone, as dpkg reads them); the version and the date that the manual page
# shows are the tarball's.

# Reads the changelog at `path`, and sets, with `prefix`: _VERSION,
# _PACKAGE_VERSION, _DATE, _TIME and _EPOCH of its newest entry, as above;
# and of the oldest entry of the same upstream version, the one that
# released it (a Debian revision, 1.4.0-2, leaves the upstream release as
# it was): _UPSTREAM_ENTRY, its "hi-there (VERSION)", and _UPSTREAM_EPOCH.
function(hi_there_read_changelog path prefix)
    file(STRINGS "${path}" lines)
    set(newest "")
    set(title "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[a-z0-9][a-z0-9+.-]+ \\(")
            set(title "${line}")
        elseif(line MATCHES "^ -- " AND NOT title STREQUAL "")
            hi_there_changelog_entry("${path}" "${title}" "${line}" entry)
            list(GET entry 0 upstream)
            if(newest STREQUAL "")
                set(newest "${entry}")
                set(first_upstream "${upstream}")
            elseif(NOT upstream STREQUAL first_upstream)
                break()
            endif()
            set(released "${entry}")
            set(title "")
        endif()
    endforeach()
    if(newest STREQUAL "")
        message(FATAL_ERROR "hi-there: ${path} holds no entry \"SOURCE (VERSION-REVISION) …\" "
            "signed \" -- NAME <ADDRESS>  DATE\"")
    endif()
    list(GET newest 0 version)
    list(GET newest 1 package_version)
    list(GET newest 3 date)
    list(GET newest 4 time)
    list(GET newest 5 epoch)
    list(GET released 2 upstream_entry)
    list(GET released 5 upstream_epoch)
    foreach(name IN ITEMS version package_version date time epoch upstream_entry upstream_epoch)
        string(TOUPPER "${name}" upper)
        set(${prefix}_${upper} "${${name}}" PARENT_SCOPE)
    endforeach()
endfunction()

# One entry, from its title line and its sign-off, as a list: the upstream
# version, the package version without an epoch, "hi-there (VERSION)" as
# the title has it, and the date, time and seconds of its sign-off.
function(hi_there_changelog_entry path title trailer result)
    if(NOT title MATCHES
            "^([a-z0-9][a-z0-9+.-]+ \\(([0-9]+:)?(([0-9]+\\.[0-9]+\\.[0-9]+)[^ ()-]*-[^ ()]+)\\)) ")
        message(FATAL_ERROR "hi-there: ${path} has an entry that is not "
            "\"SOURCE (VERSION-REVISION) …\" for a version such as 1.4.0: ${title}")
    endif()
    set(entry "${CMAKE_MATCH_4};${CMAKE_MATCH_3};${CMAKE_MATCH_1}")
    if(NOT trailer MATCHES "^ -- [^<]+ <[^>]+>  ([^ ].+)$")
        message(FATAL_ERROR "hi-there: the entry \"${CMAKE_MATCH_1}\" of ${path} is not signed "
            "\" -- NAME <ADDRESS>  DATE\": ${trailer}")
    endif()
    set(date "${CMAKE_MATCH_1}")
    execute_process(COMMAND date --utc --date "${date}" "+%Y-%m-%d;%H:%M:%S;%s"
        OUTPUT_VARIABLE when OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT when MATCHES "^[0-9-]+;[0-9:]+;[0-9]+$")
        message(FATAL_ERROR "hi-there: an entry of ${path} is dated "
            "\"${date}\", which is no date that date(1) reads, such as "
            "Mon, 21 Dec 2026 14:10:00 +0000")
    endif()
    set(${result} "${entry};${when}" PARENT_SCOPE)
endfunction()

# The upstream version and the seconds of its release date, one a line, as
# the release tarball's .tarball-version has them, into `prefix`_VERSION,
# _DATE, _TIME and _EPOCH.
function(hi_there_read_tarball_version path prefix)
    file(STRINGS "${path}" lines)
    list(LENGTH lines count)
    if(count EQUAL 2)
        list(GET lines 0 version)
        list(GET lines 1 epoch)
    endif()
    if(NOT count EQUAL 2 OR NOT version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$"
            OR NOT epoch MATCHES "^[0-9]+$")
        message(FATAL_ERROR "hi-there: ${path} is not two lines, the upstream version "
            "(1.4.0) and the seconds of its release date")
    endif()
    execute_process(COMMAND date --utc --date "@${epoch}" "+%Y-%m-%d;%H:%M:%S"
        OUTPUT_VARIABLE when OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    list(GET when 0 date)
    list(GET when 1 time)
    foreach(name IN ITEMS version date time epoch)
        string(TOUPPER "${name}" upper)
        set(${prefix}_${upper} "${${name}}" PARENT_SCOPE)
    endforeach()
endfunction()

set(HI_THERE_TARBALL_VERSION "${CMAKE_CURRENT_LIST_DIR}/../.tarball-version")
set(HI_THERE_CHANGELOG "${CMAKE_CURRENT_LIST_DIR}/../debian/changelog")
cmake_path(NORMAL_PATH HI_THERE_TARBALL_VERSION)
cmake_path(NORMAL_PATH HI_THERE_CHANGELOG)
if(EXISTS "${HI_THERE_CHANGELOG}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${HI_THERE_CHANGELOG}")
    hi_there_read_changelog("${HI_THERE_CHANGELOG}" _hi_there)
elseif(NOT EXISTS "${HI_THERE_TARBALL_VERSION}")
    message(FATAL_ERROR "hi-there: the version is in neither ${HI_THERE_CHANGELOG} (a git "
        "checkout) nor ${HI_THERE_TARBALL_VERSION} (a release tarball)")
endif()
if(EXISTS "${HI_THERE_TARBALL_VERSION}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${HI_THERE_TARBALL_VERSION}")
    # The packages' time stamps stay the changelog's newest entry's, as
    # dpkg-buildpackage's SOURCE_DATE_EPOCH is; without debian/, the
    # package's version and time stamps are the upstream release's.
    set(_hi_there_PACKAGED_AS "${_hi_there_PACKAGE_VERSION}")
    set(_hi_there_PACKAGED_AT "${_hi_there_EPOCH}")
    hi_there_read_tarball_version("${HI_THERE_TARBALL_VERSION}" _hi_there)
    if(_hi_there_PACKAGED_AS)
        set(_hi_there_PACKAGE_VERSION "${_hi_there_PACKAGED_AS}")
        set(_hi_there_EPOCH "${_hi_there_PACKAGED_AT}")
    else()
        set(_hi_there_PACKAGE_VERSION "${_hi_there_VERSION}")
    endif()
endif()
set(HI_THERE_CHANGELOG_VERSION "${_hi_there_VERSION}")
set(HI_THERE_PACKAGE_VERSION "${_hi_there_PACKAGE_VERSION}")
set(HI_THERE_RELEASE_DATE "${_hi_there_DATE}")
set(HI_THERE_RELEASE_TIME "${_hi_there_TIME}")
set(HI_THERE_RELEASE_EPOCH "${_hi_there_EPOCH}")
