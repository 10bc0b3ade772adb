# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# README.md's block of hardening flags, the lines between
# "<!-- hardening flags: begin -->" and "<!-- hardening flags: end -->",
# written from cmake/hardening-flags.cmake; with CHECK, a failure where
# the block is not that:
#
#   cmake -DREADME=README.md [-DCHECK=ON] -P cmake/scripts/readme-hardening.cmake

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../hardening-flags.cmake")

if(NOT DEFINED README)
    message(FATAL_ERROR "usage: cmake -DREADME=README.md [-DCHECK=ON] -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

# A list's items, in backquotes, joined as a sentence: "`a`, `b` and `c`".
function(hi_there_sentence result)
    list(TRANSFORM ARGN PREPEND "`")
    list(TRANSFORM ARGN APPEND "`")
    list(POP_BACK ARGN last)
    list(JOIN ARGN ", " sentence)
    if(sentence STREQUAL "")
        set(${result} "${last}" PARENT_SCOPE)
    else()
        set(${result} "${sentence} and ${last}" PARENT_SCOPE)
    endif()
endfunction()

set(block "| Flag | First GCC | First clang |\n|---|---|---|\n")
foreach(row IN LISTS HI_THERE_HARDENING_FLAGS)
    string(REGEX REPLACE " +" ";" fields "${row}")
    list(GET fields 0 flag)
    list(GET fields 1 gcc)
    list(GET fields 2 clang)
    string(APPEND block "| `${flag}` | ${gcc} | ${clang} |\n")
endforeach()
list(FILTER HI_THERE_HARDENING_ALWAYS EXCLUDE REGEX "^-z ")
hi_there_sentence(always ${HI_THERE_HARDENING_ALWAYS})
hi_there_sentence(linker ${HI_THERE_HARDENING_LINKER_OPTIONS})
hi_there_sentence(control ${HI_THERE_CONTROL_FLOW_FLAGS})
string(APPEND block "\nWith every compiler: ${always} and the linker's ${linker}. "
    "Of ${control}, each machine takes its own (`cmake/machines.txt`'s `control-flow`).\n")

set(begin "<!-- hardening flags: begin -->\n")
set(end "<!-- hardening flags: end -->")
file(READ "${README}" text)
string(FIND "${text}" "${begin}" at_begin)
string(FIND "${text}" "${end}" at_end)
if(at_begin EQUAL -1 OR at_end EQUAL -1 OR at_end LESS at_begin)
    message(FATAL_ERROR "${README} has no lines ${begin}and ${end} for the block of hardening flags")
endif()
string(LENGTH "${begin}" length)
math(EXPR from "${at_begin} + ${length}")
math(EXPR length "${at_end} - ${from}")
string(SUBSTRING "${text}" ${from} ${length} said)
if(CHECK)
    if(NOT said STREQUAL block)
        message(FATAL_ERROR "${README}'s block of hardening flags is not cmake/hardening-flags.cmake's; "
            "cmake -DREADME=${README} -P cmake/scripts/readme-hardening.cmake writes it.\n"
            "It says:\n${said}\nThe table says:\n${block}")
    endif()
    message(STATUS "${README}'s block of hardening flags is cmake/hardening-flags.cmake's")
else()
    string(SUBSTRING "${text}" 0 ${from} head)
    string(SUBSTRING "${text}" ${at_end} -1 tail)
    file(WRITE "${README}" "${head}${block}${tail}")
endif()
