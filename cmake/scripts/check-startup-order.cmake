# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# After each link that lld lays out by a start-up list: every
# function that main.cpp defines runs at start-up, so the list must name
# each, by its mangled name. lld passes over a name that matches nothing
# without a word, so a renamed function would silently leave the layout.
#
#   cmake -DNM=... -DOBJECTS=main.cpp.o -DLIST=bench/startup-lists/LIST.txt -P check-startup-order.cmake

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${NM}" --defined-only --format=posix ${OBJECTS}
    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
# Weak definitions are the headers' inline functions, which the linker
# may take from another object: only the source's own are checked.
string(REGEX MATCHALL "(^|\n)[^ \n]+ [Tt] " functions "${symbols}")
file(STRINGS "${LIST}" listed)
set(missing "")
foreach(entry IN LISTS functions)
    string(REGEX REPLACE "^\n?([^ ]+) .*$" "\\1" name "${entry}")
    # A function's cold part (main.cold) holds what a normal run never does;
    # the static initialiser is named by each compiler its own way (g++
    # after the first function, clang after the file, and clang's for one
    # variable __cxx_global_var_init), and the list is made with g++. clang
    # with Debian 13's C library also emits the C library's fortified
    # wrappers (fprintf) in the source that calls them, as functions of its
    # own, marked in their names by the object size they are passed; they
    # run where the call is reached (a write error), not at start-up.
    if(NOT name IN_LIST listed AND NOT name MATCHES "\\.cold$"
            AND NOT name MATCHES "^(_GLOBAL__sub_I_|__cxx_global_var_init)"
            AND NOT name MATCHES "pass_(dynamic_)?object_size")
        list(APPEND missing "${name}")
    endif()
endforeach()
if(NOT functions)
    message(FATAL_ERROR "hi-there: ${NM} found no function in ${OBJECTS}, so the start-up "
        "order cannot be checked")
endif()
if(missing)
    if(STRICT)
        set(severity FATAL_ERROR)
    else()
        set(severity WARNING)
    endif()
    list(JOIN missing "\n  " missing)
    message(${severity} "hi-there: ${LIST} does not name these functions of main.cpp, "
        "so lld leaves them out of the start-up layout, and a run touches more pages "
        "(the program is otherwise unchanged):\n  ${missing}\n"
        "Rewrite the list with `bench/startup-functions ${PROGRAM}`, rebuild, and commit "
        "${LIST}.")
endif()
