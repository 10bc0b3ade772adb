# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# What the program writes, in the words that the manual page and the
# packages use, taken from tests/expected-output, the one place that keeps
# the bytes; so that a changed line changes every document that names it:
#
#   HI_THERE_OUTPUT_BYTES        how many bytes it writes
#   HI_THERE_OUTPUT_COUNT        how many lines, in words ("two")
#   HI_THERE_OUTPUT_AND          the lines, "Hi and There"
#   HI_THERE_OUTPUT_THEN         the lines, "Hi and then There"
#   HI_THERE_OUTPUT_THEN_ROFF    the same in bold, for the manual page
#   HI_THERE_OUTPUT_ROFF         the lines as the manual page's example
#                                shows them, one a line
#   HI_THERE_OUTPUT_LINES        the lines themselves, a list
#
# HI_THERE_EXPECTED_OUTPUT is the file's path, for the tests too. Included
# before project(), whose description names the lines too.
set(HI_THERE_EXPECTED_OUTPUT "${CMAKE_CURRENT_LIST_DIR}/../tests/expected-output")
cmake_path(NORMAL_PATH HI_THERE_EXPECTED_OUTPUT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${HI_THERE_EXPECTED_OUTPUT}")
file(READ "${HI_THERE_EXPECTED_OUTPUT}" _hi_there_text)
string(LENGTH "${_hi_there_text}" HI_THERE_OUTPUT_BYTES)
if(NOT _hi_there_text MATCHES "\n$" OR _hi_there_text MATCHES "[;\\\\\r]")
    message(FATAL_ERROR "hi-there: ${HI_THERE_EXPECTED_OUTPUT} must be whole lines, each ended "
        "by a line feed, without semicolons, backslashes or carriage returns, for the "
        "documents to name them")
endif()
string(REGEX REPLACE "\n$" "" HI_THERE_OUTPUT_LINES "${_hi_there_text}")
string(REPLACE "\n" ";" HI_THERE_OUTPUT_LINES "${HI_THERE_OUTPUT_LINES}")
list(LENGTH HI_THERE_OUTPUT_LINES _hi_there_count)
set(_hi_there_words one two three four five six seven eight nine ten)
if(_hi_there_count LESS_EQUAL 10)
    math(EXPR _hi_there_at "${_hi_there_count} - 1")
    list(GET _hi_there_words ${_hi_there_at} HI_THERE_OUTPUT_COUNT)
else()
    set(HI_THERE_OUTPUT_COUNT "${_hi_there_count}")
endif()

# The lines, each as `format` has it with LINE in its place: "A", "A and
# B", "A, B and C"; `between` goes before the last.
function(hi_there_join result between format)
    set(quoted "")
    foreach(line IN LISTS HI_THERE_OUTPUT_LINES)
        string(REPLACE "LINE" "${line}" one "${format}")
        list(APPEND quoted "${one}")
    endforeach()
    list(POP_BACK quoted last)
    if(quoted)
        list(JOIN quoted ", " text)
        set(text "${text} ${between} ${last}")
    else()
        set(text "${last}")
    endif()
    set(${result} "${text}" PARENT_SCOPE)
endfunction()
hi_there_join(HI_THERE_OUTPUT_AND "and" "LINE")
hi_there_join(HI_THERE_OUTPUT_THEN "and then" "LINE")
hi_there_join(HI_THERE_OUTPUT_THEN_ROFF "and then" "\\fBLINE\\fR")
# A line that starts with a period or an apostrophe would be a request.
set(HI_THERE_OUTPUT_ROFF "")
foreach(_hi_there_line IN LISTS HI_THERE_OUTPUT_LINES)
    string(APPEND HI_THERE_OUTPUT_ROFF "\\&${_hi_there_line}\n")
endforeach()
string(REGEX REPLACE "\n$" "" HI_THERE_OUTPUT_ROFF "${HI_THERE_OUTPUT_ROFF}")
