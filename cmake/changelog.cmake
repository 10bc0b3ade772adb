# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# The version and its release date, kept in one place, debian/changelog's
# newest entry, and read from it here, before project():
#
#   HI_THERE_CHANGELOG_VERSION   the upstream version, 1.4.0, for project()
#   HI_THERE_PACKAGE_VERSION     the package's, 1.4.0-1
#   HI_THERE_RELEASE_DATE        its date, 2026-12-21, shown in the manual page
#   HI_THERE_RELEASE_TIME        and time of day (UTC), 14:10:00, which with
#                                the date stamps the packages' files, as
#                                dpkg-buildpackage takes SOURCE_DATE_EPOCH
#                                from the same entry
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
if(NOT _hi_there_title MATCHES "^hi-there \\(([0-9]+\\.[0-9]+\\.[0-9]+)-([0-9]+)\\) ")
    message(FATAL_ERROR "hi-there: ${HI_THERE_CHANGELOG} does not begin with an entry "
        "\"hi-there (VERSION-REVISION) …\" for a version such as 1.4.0: ${_hi_there_title}")
endif()
set(HI_THERE_CHANGELOG_VERSION "${CMAKE_MATCH_1}")
set(HI_THERE_PACKAGE_VERSION "${CMAKE_MATCH_1}-${CMAKE_MATCH_2}")
# Dated in UTC, as tools/release writes it.
set(_hi_there_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT _hi_there_trailer MATCHES
        "^ -- [^<]+ <[^>]+>  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]:[0-9][0-9]:[0-9][0-9]) \\+0000$")
    message(FATAL_ERROR "hi-there: the newest entry of ${HI_THERE_CHANGELOG} is not signed "
        "\" -- NAME <ADDRESS>  Mon, 21 Dec 2026 14:10:00 +0000\", in UTC: ${_hi_there_trailer}")
endif()
set(_hi_there_day "${CMAKE_MATCH_1}")
set(_hi_there_month_name "${CMAKE_MATCH_2}")
set(_hi_there_year "${CMAKE_MATCH_3}")
set(HI_THERE_RELEASE_TIME "${CMAKE_MATCH_4}")
list(FIND _hi_there_months "${_hi_there_month_name}" _hi_there_month)
if(_hi_there_month EQUAL -1)
    message(FATAL_ERROR "hi-there: ${HI_THERE_CHANGELOG}'s newest entry has no month ${_hi_there_month_name}")
endif()
math(EXPR _hi_there_month "${_hi_there_month} + 1")
if(_hi_there_month LESS 10)
    set(_hi_there_month "0${_hi_there_month}")
endif()
if(_hi_there_day MATCHES "^[0-9]$")
    set(_hi_there_day "0${_hi_there_day}")
endif()
set(HI_THERE_RELEASE_DATE "${_hi_there_year}-${_hi_there_month}-${_hi_there_day}")
