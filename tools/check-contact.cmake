# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Whether a release of the tree at SOURCE_DIR names a contact who answers,
# as a release build checks it, for tools/publish to ask before it builds:
#
#   cmake -DSOURCE_DIR=DIR -P tools/check-contact.cmake

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/contact.cmake")
hi_there_maintainer("${SOURCE_DIR}" maintainer)
hi_there_check_contact("${maintainer}" "${maintainer}" ON)
