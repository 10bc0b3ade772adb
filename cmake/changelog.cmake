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
# A distribution's own debian/ may take this one's place: its revision
# (1.4.0-0ubuntu1), an epoch and a date in any time zone are read as dpkg
# reads them.
set(HI_THERE_CHANGELOG "${CMAKE_CURRENT_LIST_DIR}/../debian/changelog")
cmake_path(NORMAL_PATH HI_THERE_CHANGELOG)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${HI_THERE_CHANGELOG}")
file(STRINGS "${HI_THERE_CHANGELOG}" _hi_there_lines LIMIT_COUNT 400)
set(_hi_there_title "")
set(_hi_there_trailer "")
foreach(_hi_there_line IN LISTS _hi_there_lines)
    if(_hi_there_title STREQUAL "")
        set(_hi_there_title "${_hi_there_line}")
    elseif(_hi_there_line MATCHES "^ -- ")
        set(_hi_there_trailer "${_hi_there_line}")
        break()
    endif()
endforeach()
if(NOT _hi_there_title MATCHES
        "^hi-there \\(([0-9]+:)?(([0-9]+\\.[0-9]+\\.[0-9]+)[^ ()-]*-[^ ()]+)\\) ")
    message(FATAL_ERROR "hi-there: ${HI_THERE_CHANGELOG} does not begin with an entry "
        "\"hi-there (VERSION-REVISION) …\" for a version such as 1.4.0: ${_hi_there_title}")
endif()
set(HI_THERE_CHANGELOG_VERSION "${CMAKE_MATCH_3}")
set(HI_THERE_PACKAGE_VERSION "${CMAKE_MATCH_2}")
if(NOT _hi_there_trailer MATCHES "^ -- [^<]+ <[^>]+>  ([^ ].+)$")
    message(FATAL_ERROR "hi-there: the newest entry of ${HI_THERE_CHANGELOG} is not signed "
        "\" -- NAME <ADDRESS>  DATE\": ${_hi_there_trailer}")
endif()
set(_hi_there_date "${CMAKE_MATCH_1}")
execute_process(COMMAND date --utc --date "${_hi_there_date}" "+%Y-%m-%d;%H:%M:%S;%s"
    OUTPUT_VARIABLE _hi_there_when OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _hi_there_status ERROR_QUIET)
if(NOT _hi_there_status EQUAL 0 OR NOT _hi_there_when MATCHES "^[0-9-]+;[0-9:]+;[0-9]+$")
    message(FATAL_ERROR "hi-there: the newest entry of ${HI_THERE_CHANGELOG} is dated "
        "\"${_hi_there_date}\", which is no date that date(1) reads, such as "
        "Mon, 21 Dec 2026 14:10:00 +0000")
endif()
list(GET _hi_there_when 0 HI_THERE_RELEASE_DATE)
list(GET _hi_there_when 1 HI_THERE_RELEASE_TIME)
list(GET _hi_there_when 2 HI_THERE_RELEASE_EPOCH)
