# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Link mode, hardening and start-up flags for hi-there. Every flag is tried
# on this toolchain first. A hardening flag that it rejects is named in the
# summary that configure prints, and left out; with
# HI_THERE_REQUIRE_HARDENING (on in the developer presets) it stops
# configure instead, unless the compiler is older than the first version
# that has the flag, as HI_THERE_HARDENING_FLAGS gives it.

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)

set(CMAKE_REQUIRED_QUIET ON)
# The probes compile as the program does, with the build type's flags
# (its optimisation, which _FORTIFY_SOURCE needs, among them), rather than
# with try_compile's default, Debug's.
if(CMAKE_BUILD_TYPE)
    set(CMAKE_TRY_COMPILE_CONFIGURATION "${CMAKE_BUILD_TYPE}")
endif()
option(HI_THERE_REQUIRE_HARDENING
    "Stop configure where the toolchain rejects a flag of the OpenSSF hardening guide" OFF)
option(HI_THERE_STRICT_LAYOUT
    "Stop the build where the start-up list misses a function of main.cpp (else a warning)" OFF)

include("${CMAKE_CURRENT_LIST_DIR}/hardening-flags.cmake")

# A warning that the user's own flags give on every compile is not the
# probed flag's: GCC's -fhardened, unoptimised, warns that it cannot
# fortify. The probes, which count a warning as a rejection, silence it.
check_cxx_compiler_flag(-Whardened HI_THERE_CXX_KNOWS_WHARDENED)
set(HI_THERE_PROBE_QUIET "")
if(HI_THERE_CXX_KNOWS_WHARDENED)
    set(HI_THERE_PROBE_QUIET " -Wno-hardened")
endif()

# The first GCC and clang versions that have `flag`, into `gcc` and `clang`
# in the caller; empty for a flag the table does not hold.
function(hi_there_flag_versions flag gcc clang)
    set(${gcc} "" PARENT_SCOPE)
    set(${clang} "" PARENT_SCOPE)
    foreach(row IN LISTS HI_THERE_HARDENING_FLAGS)
        string(REGEX REPLACE " +" ";" fields "${row}")
        list(GET fields 0 name)
        if(name STREQUAL flag)
            list(GET fields 1 first_gcc)
            list(GET fields 2 first_clang)
            set(${gcc} "${first_gcc}" PARENT_SCOPE)
            set(${clang} "${first_clang}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()

# Whether this compiler is older than the first version that has `flag`;
# a flag the table does not hold, or a compiler it does not name, is
# never too old. Sets `result` in the caller, and `needs` to the versions.
function(hi_there_too_old_for flag result needs)
    hi_there_flag_versions("${flag}" gcc clang)
    set(${result} OFF PARENT_SCOPE)
    set(${needs} "GCC ${gcc} and clang ${clang} have it" PARENT_SCOPE)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND gcc)
        set(first "${gcc}")
    elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang$" AND clang)
        set(first "${clang}")
    else()
        return()
    endif()
    if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS first)
        set(${result} ON PARENT_SCOPE)
    endif()
endfunction()

# The hardening flags that this compiler must accept: those of the table
# that it is new enough for, the machine's own control-flow flag only, and
# the linker options. For the build's facts, which the checks compare with
# what it accepted.
function(hi_there_expected_hardening result)
    set(expected "")
    foreach(row IN LISTS HI_THERE_HARDENING_FLAGS)
        string(REGEX REPLACE " .*" "" flag "${row}")
        if(flag IN_LIST HI_THERE_CONTROL_FLOW_FLAGS
                AND NOT flag STREQUAL HI_THERE_MACHINE_CONTROL_FLOW)
            continue()
        endif()
        get_property(unoptimised GLOBAL PROPERTY HI_THERE_FORTIFY_UNOPTIMISED)
        if(flag STREQUAL "-D_FORTIFY_SOURCE=3" AND (HI_THERE_SANITIZE OR unoptimised))
            continue()
        endif()
        hi_there_too_old_for("${flag}" old needs)
        if(NOT old)
            list(APPEND expected "${flag}")
        endif()
    endforeach()
    list(APPEND expected ${HI_THERE_HARDENING_ALWAYS})
    set(${result} "${expected}" PARENT_SCOPE)
endfunction()

# Notes what became of a hardening flag, for the summary: whether the
# toolchain `accepted` it. A flag that it rejects is one that it is too
# old for, by the table, or else a rejected one, which stops configure
# where hardening is required.
function(hi_there_hardening_outcome flag accepted)
    string(REGEX REPLACE "^LINKER:(.*),(.*)$" "\\1 \\2" flag "${flag}")
    hi_there_too_old_for("${flag}" old needs)
    if(accepted)
        set_property(GLOBAL APPEND PROPERTY HI_THERE_HARDENING_ACCEPTED "${flag}")
    elseif(NOT old)
        if(HI_THERE_REQUIRE_HARDENING)
            message(FATAL_ERROR "hi-there: the toolchain (${CMAKE_CXX_COMPILER}) rejects ${flag}, "
                "a flag of the OpenSSF compiler hardening guide; hardening is required "
                "(HI_THERE_REQUIRE_HARDENING)")
        endif()
        set_property(GLOBAL APPEND PROPERTY HI_THERE_HARDENING_REJECTED "${flag}")
    else()
        set_property(GLOBAL APPEND PROPERTY HI_THERE_HARDENING_UNAVAILABLE "${flag} (${needs})")
    endif()
endfunction()

# The user's flags (CMAKE_CXX_FLAGS and the build type's) that contradict
# an accepted hardening flag: -fno-X for -fX, -fX=OTHER for -fX=VALUE,
# -U or another value of a definition. The program's own compile options
# come after the user's on the command line and win, so those are said;
# its definitions come before them, so a user's -U undoes one, and that
# is warned of.
function(hi_there_user_flag_conflicts)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
    separate_arguments(user UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}")
    get_property(accepted GLOBAL PROPERTY HI_THERE_HARDENING_ACCEPTED)
    foreach(flag IN LISTS accepted)
        if(NOT flag MATCHES "^-([fmWD])(no-)?([^=]+)(=.*)?$")
            continue()
        endif()
        set(kind ${CMAKE_MATCH_1})
        set(name ${CMAKE_MATCH_3})
        # -fstack-protector's kinds are one option's values.
        string(REGEX REPLACE "^stack-protector-.*" "stack-protector" name "${name}")
        foreach(given IN LISTS user)
            if(given STREQUAL flag)
                continue()
            elseif(kind STREQUAL "D" AND given MATCHES "^-(U${name}$|D${name}(=|$))")
                if(name IN_LIST HI_THERE_HARDENING_DEFINITIONS)
                    message(WARNING "hi-there: your flag ${given} undoes the hardening "
                        "definition ${flag}, which comes before it")
                else()
                    message(STATUS "hi-there: your flag ${given} is overridden by ${flag}, "
                        "which comes after it")
                endif()
            elseif(NOT kind STREQUAL "D" AND given MATCHES "^-${kind}(no-)?${name}(=|-|$)")
                message(STATUS "hi-there: your flag ${given} is overridden by ${flag}, "
                    "which comes after it")
            endif()
        endforeach()
    endforeach()
endfunction()

# Prints what hi_there_harden made of every hardening flag, once.
function(hi_there_hardening_summary)
    hi_there_user_flag_conflicts()
    get_property(accepted GLOBAL PROPERTY HI_THERE_HARDENING_ACCEPTED)
    get_property(rejected GLOBAL PROPERTY HI_THERE_HARDENING_REJECTED)
    get_property(unavailable GLOBAL PROPERTY HI_THERE_HARDENING_UNAVAILABLE)
    foreach(list IN ITEMS accepted rejected unavailable)
        list(REMOVE_DUPLICATES ${list})
        list(JOIN ${list} ", " ${list})
    endforeach()
    message(STATUS "hi-there: hardening flags accepted: ${accepted}")
    if(unavailable)
        message(STATUS "hi-there: hardening flags that this toolchain is too old for: ${unavailable}")
    endif()
    get_property(unoptimised GLOBAL PROPERTY HI_THERE_FORTIFY_UNOPTIMISED)
    if(unoptimised)
        message(STATUS "hi-there: hardening flags not in effect in this build type: ${unoptimised}")
    endif()
    if(rejected)
        message(WARNING "hi-there: hardening flags rejected by this toolchain, and left out: ${rejected}")
    else()
        message(STATUS "hi-there: hardening flags rejected: none")
    endif()
endfunction()

# Adds to `target` those compile options the compiler accepts. Warnings
# count as failures, so a flag the compiler only warns about is left out.
function(hi_there_compile_options target)
    foreach(flag IN LISTS ARGN)
        hi_there_first_compile_option(${target} "${flag}")
    endforeach()
endfunction()

# Adds to every target defined after it those warning options that the
# compiler accepts. Each is tried together with those accepted before it,
# since some need another: -Werror=format-security needs -Wformat.
function(hi_there_warning_options)
    set(CMAKE_REQUIRED_FLAGS "-Werror${HI_THERE_PROBE_QUIET}")
    set(warnings "")
    foreach(row IN LISTS HI_THERE_HARDENING_FLAGS)
        string(REGEX REPLACE " .*" "" flag "${row}")
        if(flag MATCHES "^-W")
            list(APPEND warnings "${flag}")
        endif()
    endforeach()
    foreach(flag IN LISTS warnings)
        string(MAKE_C_IDENTIFIER "HI_THERE_CXX_${flag}" result)
        check_cxx_compiler_flag("${flag}" ${result})
        if(${result})
            add_compile_options("${flag}")
            string(APPEND CMAKE_REQUIRED_FLAGS " ${flag}")
        endif()
        hi_there_hardening_outcome("${flag}" "${${result}}")
    endforeach()
endfunction()

# Adds to `target` a hardening compile option, the first of the given
# alternatives that the compiler accepts, and notes the outcome under the
# first alternative's name.
function(hi_there_hardening_option target)
    hi_there_first_compile_option(${target} ${ARGN})
    list(GET ARGN 0 flag)
    string(REGEX REPLACE "\\|.*" "" flag "${flag}")
    hi_there_hardening_outcome("${flag}" "${HI_THERE_CHOSEN}")
endfunction()

# Adds to `target` the first of the given compile options that the compiler
# accepts without a warning. One argument is one alternative; "|" joins
# options that go together. Sets HI_THERE_CHOSEN in the caller to whether
# one was.
function(hi_there_first_compile_option target)
    set(CMAKE_REQUIRED_FLAGS "-Werror${HI_THERE_PROBE_QUIET}")
    set(HI_THERE_CHOSEN OFF PARENT_SCOPE)
    foreach(alternative IN LISTS ARGN)
        string(REPLACE "|" ";" options "${alternative}")
        string(MAKE_C_IDENTIFIER "HI_THERE_CXX_${alternative}" result)
        check_cxx_compiler_flag("${options}" ${result})
        if(${result})
            target_compile_options(${target} PRIVATE ${options})
            set(HI_THERE_CHOSEN ON PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()

# Adds to `target` the first of the given link options that links without
# a warning together with the link options the target has so far. One
# argument is one alternative; "|" joins options that go together.
# CMake's check_linker_flag() would not do: it tries each flag alone,
# without -static-pie or -fuse-ld=lld, and lets through lld's "unknown -z
# value" warning.
function(hi_there_link_option target)
    set(CMAKE_REQUIRED_FLAGS "-fPIE${HI_THERE_PROBE_QUIET}")
    get_target_property(base ${target} LINK_OPTIONS)
    if(NOT base)
        set(base "")
    endif()
    set(HI_THERE_CHOSEN OFF PARENT_SCOPE)
    foreach(alternative IN LISTS ARGN)
        string(REPLACE "|" ";" options "${alternative}")
        set(CMAKE_REQUIRED_LINK_OPTIONS ${base} ${options})
        string(MAKE_C_IDENTIFIER "HI_THERE_LD_${base}_${alternative}" result)
        check_cxx_source_compiles("int main() { return 0; }" ${result}
            FAIL_REGEX "[Ww]arning" "[Uu]nknown" "[Uu]nrecogni[sz]ed")
        if(${result})
            target_link_options(${target} PRIVATE ${options})
            set(HI_THERE_CHOSEN ON PARENT_SCOPE)
            return()
        endif()
        # Not kept: a linker installed since (lld) is found by the next
        # configure.
        unset(${result} CACHE)
    endforeach()
endfunction()

# The static libraries that a static link of the program takes in, each
# the compiler's to find: configure names those it cannot find, and asks
# dpkg which package holds each (linked-code.cmake).
set(HI_THERE_STATIC_LIBRARIES libc.a libm.a libstdc++.a libgcc.a libgcc_eh.a)

# Can a program that uses the standard streams be linked statically and
# position-independent here? That needs the static C and C++ libraries and
# the C library's start file for a static PIE. Where it cannot, `missing`
# names the files that the compiler cannot find, if any.
function(hi_there_static_pie_links result missing)
    set(CMAKE_REQUIRED_FLAGS "-fPIE${HI_THERE_PROBE_QUIET}")
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
    check_cxx_source_compiles([[
        #include <iostream>
        int main() { std::cout << "" << std::endl; return 0; }
    ]] HI_THERE_STATIC_PIE_LINKS)
    set(${result} ${HI_THERE_STATIC_PIE_LINKS} PARENT_SCOPE)
    # Not kept either: static libraries installed since make the next
    # configure's build static.
    if(NOT HI_THERE_STATIC_PIE_LINKS)
        unset(HI_THERE_STATIC_PIE_LINKS CACHE)
    endif()
    set(absent "")
    if(NOT HI_THERE_STATIC_PIE_LINKS)
        # The compiler gives back the bare name of a file that it cannot find.
        foreach(file IN ITEMS rcrt1.o ${HI_THERE_STATIC_LIBRARIES})
            execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${file}
                OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
            if(found STREQUAL file)
                list(APPEND absent ${file})
            endif()
        endforeach()
    endif()
    set(${missing} "${absent}" PARENT_SCOPE)
endfunction()

# Decides whether `target` links static, when `static` asks for it: the
# machine table must say that a static PIE links for the machine, and the
# toolchain must link one. A native build without the static libraries
# says which files are missing and becomes dynamic, as a user who only
# builds expects; a cross build stops instead, since its static PIE is the
# point of it. Sets `result` in the caller.
function(hi_there_choose_static result static)
    set(${result} OFF PARENT_SCOPE)
    if(NOT static)
        return()
    endif()
    if(NOT HI_THERE_MACHINE_STATIC_PIE STREQUAL "yes")
        message(FATAL_ERROR "hi-there: a static PIE does not link for ${CMAKE_SYSTEM_PROCESSOR}: "
            "cmake/machines.txt says so (static-pie: ${HI_THERE_MACHINE_STATIC_PIE}); "
            "configure with -DHI_THERE_STATIC=OFF for a dynamic PIE")
    endif()
    hi_there_static_pie_links(links missing)
    if(links)
        set(${result} ON PARENT_SCOPE)
        return()
    endif()
    if(missing)
        list(JOIN missing ", " missing)
        set(why "${CMAKE_CXX_COMPILER} finds no ${missing}")
    else()
        set(why "a static PIE fails to link; CMakeFiles/CMakeConfigureLog.yaml has the linker's words")
    endif()
    if(CMAKE_CROSSCOMPILING)
        message(FATAL_ERROR "hi-there: cannot link a static PIE for ${CMAKE_SYSTEM_PROCESSOR}: "
            "${why}; configure with -DHI_THERE_STATIC=OFF for a dynamic PIE")
    endif()
    message(STATUS "hi-there: static C/C++ libraries not found (${why})")
endfunction()

# Does the compiler, at fortification `level`, turn a printf-family call in
# C++ into its checked __*_chk form? glibc's headers do that in C++ only
# through a GCC built-in, __builtin_va_arg_pack, which clang lacks; there
# the call stays plain.
function(hi_there_fortifies_printf level result)
    set(probe "${CMAKE_BINARY_DIR}/CMakeFiles/hi-there-fortify-probe")
    file(WRITE "${probe}/probe.cpp" "
        #undef _FORTIFY_SOURCE
        #define _FORTIFY_SOURCE ${level}
        #include <cstdio>
        int main(int argc, char** argv) { return std::fprintf(stderr, \"%s\\n\", argv[argc - 1]); }
    ")
    try_compile(built "${probe}/build" SOURCES "${probe}/probe.cpp"
        COPY_FILE "${probe}/probe")
    set(checked "")
    if(built)
        file(STRINGS "${probe}/probe" checked REGEX "__fprintf_chk")
    endif()
    if(checked)
        set(${result} ON PARENT_SCOPE)
    else()
        set(${result} OFF PARENT_SCOPE)
    endif()
endfunction()

# _FORTIFY_SOURCE works only with optimisation, and level 3 only with a
# recent compiler and C library. A platform may define it already, so it
# is redefined. Sets HI_THERE_FORTIFIED_PRINTF to whether the program's
# printf-family call comes out fortified, for the hardening check, and
# HI_THERE_FORTIFY_LEVEL to the level in effect, 0 for none.
function(hi_there_fortify target)
    set(HI_THERE_FORTIFIED_PRINTF OFF CACHE INTERNAL "")
    set(HI_THERE_FORTIFY_LEVEL 0 CACHE INTERNAL "")
    set(source "
        #include <cstdio>
        #if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < @level@
        #error fortification is not in effect
        #endif
        int main() { return 0; }
    ")
    # Named for the build type too, whose optimisation decides.
    foreach(level IN ITEMS 3 2)
        string(REPLACE "@level@" "${level}" probe "${source}")
        # Already in effect by the user's flags (GCC's -fhardened gives level
        # 3, and warns where it is defined again), it is left as it is.
        set(given HI_THERE_FORTIFY_${level}_GIVEN_${CMAKE_BUILD_TYPE})
        set(defined HI_THERE_FORTIFY_${level}_${CMAKE_BUILD_TYPE})
        set(CMAKE_REQUIRED_FLAGS "-Werror${HI_THERE_PROBE_QUIET}")
        check_cxx_source_compiles("${probe}" ${given})
        if(NOT ${given})
            set(CMAKE_REQUIRED_FLAGS "-Werror -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${level}${HI_THERE_PROBE_QUIET}")
            check_cxx_source_compiles("${probe}" ${defined})
            if(${defined})
                target_compile_options(${target} PRIVATE -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${level})
            endif()
        endif()
        if(${given} OR ${defined})
            hi_there_fortifies_printf(${level} printf)
            set(HI_THERE_FORTIFIED_PRINTF ${printf} CACHE INTERNAL "")
            set(HI_THERE_FORTIFY_LEVEL ${level} CACHE INTERNAL "")
            hi_there_hardening_outcome(-D_FORTIFY_SOURCE=${level} ON)
            if(NOT level EQUAL 3)
                hi_there_hardening_outcome(-D_FORTIFY_SOURCE=3 OFF)
            endif()
            return()
        endif()
    endforeach()
    # Where optimisation would give it, the build type is why, not the
    # toolchain: said, and not counted as a rejected flag.
    string(REPLACE "@level@" "3" probe "${source}")
    set(CMAKE_REQUIRED_FLAGS "-O2 -Werror${HI_THERE_PROBE_QUIET}")
    check_cxx_source_compiles("${probe}" HI_THERE_FORTIFY_3_GIVEN_OPTIMISED)
    set(CMAKE_REQUIRED_FLAGS "-O2 -Werror -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3${HI_THERE_PROBE_QUIET}")
    check_cxx_source_compiles("${probe}" HI_THERE_FORTIFY_3_OPTIMISED)
    if(HI_THERE_FORTIFY_3_GIVEN_OPTIMISED OR HI_THERE_FORTIFY_3_OPTIMISED)
        string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
        string(STRIP "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}" flags)
        set_property(GLOBAL PROPERTY HI_THERE_FORTIFY_UNOPTIMISED "-D_FORTIFY_SOURCE=3 (it needs \
optimisation, which the ${CMAKE_BUILD_TYPE} build's flags, '${flags}', do not give)")
        return()
    endif()
    hi_there_hardening_outcome(-D_FORTIFY_SOURCE=3 OFF)
endfunction()

# The start-up code that a run executes is the C and C++ libraries' as
# much as the program's, so each pair of their versions has a list of its
# own, bench/startup-lists/glibc-X.Y-libstdc++-N.txt, named by the versions
# that the compiler's headers give. Sets `result` to that list's path
# (whether or not it exists).
function(hi_there_startup_list result)
    set(probe "${CMAKE_BINARY_DIR}/CMakeFiles/hi-there-startup-list.cpp")
    file(WRITE "${probe}" "#include <cstdio>\n#include <string>\n"
        "hi_there_glibc __GLIBC__ __GLIBC_MINOR__ hi_there_libstdcxx _GLIBCXX_RELEASE\n")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${CMAKE_CXX_COMPILER_ARG1} -E -P "${probe}"
        OUTPUT_VARIABLE expanded ERROR_QUIET RESULT_VARIABLE failed)
    set(${result} "" PARENT_SCOPE)
    if(NOT failed AND expanded MATCHES
            "hi_there_glibc ([0-9]+) ([0-9]+) hi_there_libstdcxx ([0-9]+)")
        set(${result} "${PROJECT_SOURCE_DIR}/bench/startup-lists/glibc-${CMAKE_MATCH_1}.${CMAKE_MATCH_2}-libstdc++-${CMAKE_MATCH_3}.txt"
            PARENT_SCOPE)
    endif()
endfunction()

# Builds `target` as a hardened position-independent executable: static
# when `static` is true and the static libraries are there, else dynamic.
# Sets HI_THERE_LINKED_STATIC in the caller to the mode chosen, and
# HI_THERE_STARTUP_LAYOUT to whether start-up code is laid out together.
function(hi_there_harden target static)
    hi_there_choose_static(static ${static})
    set(HI_THERE_LINKED_STATIC ${static} PARENT_SCOPE)
    set(HI_THERE_STARTUP_LAYOUT OFF PARENT_SCOPE)

    # CMake's own POSITION_INDEPENDENT_CODE would add -pie, and g++ given
    # -pie after -static-pie makes a dynamic program.
    hi_there_compile_options(${target} -fPIE)
    # A static program loads no shared library, so the options that govern
    # which ones it needs (--as-needed, --no-copy-dt-needed-entries) go only
    # into a dynamic build. -z nodlopen goes into neither: GNU ld marks only
    # shared libraries with it, never a program.
    if(static)
        target_link_options(${target} PRIVATE -static-pie)
        # A static program carries all of its start-up code: lld, given the
        # list of functions that run at start-up, lays them out side by
        # side, so that a run touches fewer of the program's pages. Without
        # lld, or without a list for these libraries, the linker's own
        # layout stays.
        hi_there_startup_list(list)
        set(HI_THERE_STARTUP_LIST "${list}" CACHE INTERNAL "")
        set(options "")
        if(list AND EXISTS "${list}")
            hi_there_link_option(${target}
                "-fuse-ld=lld|LINKER:--symbol-ordering-file=${list}|LINKER:--no-warn-symbol-ordering")
            get_target_property(options ${target} LINK_OPTIONS)
        endif()
        if("-fuse-ld=lld" IN_LIST options)
            set(HI_THERE_STARTUP_LAYOUT ON PARENT_SCOPE)
            # The link reads the list: a new list relinks.
            set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${list}")
            # The list names functions by their mangled names, which lld
            # matches or passes over without a word: each link checks that
            # it still names every function of the program's own source.
            if(target STREQUAL "hi-there")
                add_custom_command(TARGET ${target} POST_BUILD
                    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} "-DOBJECTS=$<TARGET_OBJECTS:${target}>"
                        -DLIST=${list}
                        -DSTRICT=${HI_THERE_STRICT_LAYOUT} "-DPROGRAM=$<TARGET_FILE:${target}>"
                        -P ${PROJECT_SOURCE_DIR}/cmake/scripts/check-startup-order.cmake
                    VERBATIM)
            endif()
        endif()
    else()
        hi_there_link_option(${target} -pie)
        foreach(option IN ITEMS "LINKER:--as-needed" "LINKER:--no-copy-dt-needed-entries")
            hi_there_link_option(${target} "${option}")
        endforeach()
    endif()

    # The OpenSSF compiler hardening guide's options for production C++ code
    # (-O2 there is served by the build type's -O3), as the table above
    # lists them. Control-flow protection is each machine's own:
    # -fcf-protection for x86 (CET), -mbranch-protection for aarch64 (BTI
    # and pointer authentication); each compiler takes only its machine's.
    foreach(row IN LISTS HI_THERE_HARDENING_FLAGS)
        string(REGEX REPLACE " .*" "" flag "${row}")
        if(flag MATCHES "^-W|^-D" OR (flag IN_LIST HI_THERE_CONTROL_FLOW_FLAGS
                AND NOT flag STREQUAL HI_THERE_MACHINE_CONTROL_FLOW))
            continue()
        elseif(flag STREQUAL "-ftrivial-auto-var-init=zero")
            # clang before 16 gives zero initialisation only behind an
            # opt-in option, which it dropped when it made it a plain one.
            hi_there_hardening_option(${target} "${flag}"
                "${flag}|-enable-trivial-auto-var-init-zero-knowing-it-will-be-removed-from-clang")
        else()
            hi_there_hardening_option(${target} "${flag}")
        endif()
    endforeach()
    foreach(definition IN LISTS HI_THERE_HARDENING_DEFINITIONS)
        target_compile_definitions(${target} PRIVATE ${definition})
        hi_there_hardening_outcome(-D${definition} ON)
    endforeach()
    # Fortified calls bypass the sanitizers' own checks of the same calls.
    if(NOT HI_THERE_SANITIZE)
        hi_there_fortify(${target})
    endif()
    foreach(option IN LISTS HI_THERE_HARDENING_LINKER_OPTIONS)
        string(REPLACE " " "," linker "LINKER:${option}")
        hi_there_link_option(${target} "${linker}")
        hi_there_hardening_outcome("${linker}" "${HI_THERE_CHOSEN}")
    endforeach()

    # Less start-up work: unused code and data dropped, and the relocations
    # applied at every start packed into a compact table.
    hi_there_compile_options(${target} -ffunction-sections -fdata-sections)
    hi_there_link_option(${target} "LINKER:--gc-sections")
    hi_there_link_option(${target} "LINKER:-z,pack-relative-relocs" "LINKER:--pack-dyn-relocs=relr")
endfunction()
