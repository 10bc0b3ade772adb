# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Link mode, hardening and start-up flags for hi-there. Every flag is tried
# on this toolchain first. A hardening flag that it rejects is named in the
# summary that configure prints, and left out; with
# HI_THERE_REQUIRE_HARDENING (on in the developer presets) it stops
# configure instead, unless the flag is one that only newer toolchains have.

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)

set(CMAKE_REQUIRED_QUIET ON)
option(HI_THERE_REQUIRE_HARDENING
    "Stop configure where the toolchain rejects a flag of the OpenSSF hardening guide" OFF)

# Notes what became of a hardening flag, for the summary: whether the
# toolchain `accepted` it; `kind` is `required`, or why the flag may be
# missing (a compiler version that has it). A rejected required flag stops
# configure where hardening is required.
function(hi_there_hardening_outcome flag accepted kind)
    string(REGEX REPLACE "^LINKER:(.*),(.*)$" "\\1 \\2" flag "${flag}")
    if(accepted)
        set_property(GLOBAL APPEND PROPERTY HI_THERE_HARDENING_ACCEPTED "${flag}")
    elseif(kind STREQUAL "required")
        if(HI_THERE_REQUIRE_HARDENING)
            message(FATAL_ERROR "hi-there: the toolchain (${CMAKE_CXX_COMPILER}) rejects ${flag}, "
                "a flag of the OpenSSF compiler hardening guide; hardening is required "
                "(HI_THERE_REQUIRE_HARDENING)")
        endif()
        set_property(GLOBAL APPEND PROPERTY HI_THERE_HARDENING_REJECTED "${flag}")
    else()
        set_property(GLOBAL APPEND PROPERTY HI_THERE_HARDENING_UNAVAILABLE "${flag} (${kind})")
    endif()
endfunction()

# Prints what hi_there_harden made of every hardening flag, once.
function(hi_there_hardening_summary)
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
    set(CMAKE_REQUIRED_FLAGS "-Werror")
    foreach(flag IN LISTS ARGN)
        string(MAKE_C_IDENTIFIER "HI_THERE_CXX_${flag}" result)
        check_cxx_compiler_flag("${flag}" ${result})
        if(${result})
            add_compile_options("${flag}")
            string(APPEND CMAKE_REQUIRED_FLAGS " ${flag}")
        endif()
        hi_there_hardening_outcome("${flag}" "${${result}}" required)
    endforeach()
endfunction()

# Adds to `target` a hardening compile option, the first of the given
# alternatives that the compiler accepts, and notes the outcome under the
# first alternative's name; `kind` as for hi_there_hardening_outcome.
function(hi_there_hardening_option target kind)
    hi_there_first_compile_option(${target} ${ARGN})
    list(GET ARGN 0 flag)
    string(REGEX REPLACE "\\|.*" "" flag "${flag}")
    hi_there_hardening_outcome("${flag}" "${HI_THERE_CHOSEN}" "${kind}")
endfunction()

# Adds to `target` the first of the given compile options that the compiler
# accepts without a warning. One argument is one alternative; "|" joins
# options that go together. Sets HI_THERE_CHOSEN in the caller to whether
# one was.
function(hi_there_first_compile_option target)
    set(CMAKE_REQUIRED_FLAGS "-Werror")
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
    set(CMAKE_REQUIRED_FLAGS "-fPIE")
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
    endforeach()
endfunction()

# Can a program that uses the standard streams be linked statically and
# position-independent here? That needs the static C and C++ libraries.
function(hi_there_static_pie_links result)
    set(CMAKE_REQUIRED_FLAGS "-fPIE")
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
    check_cxx_source_compiles([[
        #include <iostream>
        int main() { std::cout << "" << std::endl; return 0; }
    ]] HI_THERE_STATIC_PIE_LINKS)
    set(${result} ${HI_THERE_STATIC_PIE_LINKS} PARENT_SCOPE)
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
        COMPILE_DEFINITIONS -O2 COPY_FILE "${probe}/probe")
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
# printf-family call comes out fortified, for the hardening check.
function(hi_there_fortify target)
    set(HI_THERE_FORTIFIED_PRINTF OFF CACHE INTERNAL "")
    foreach(level IN ITEMS 3 2)
        set(CMAKE_REQUIRED_FLAGS "-O2 -Werror -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${level}")
        check_cxx_source_compiles("
            #include <cstdio>
            #if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < ${level}
            #error fortification is not in effect
            #endif
            int main() { return 0; }
        " HI_THERE_FORTIFY_${level})
        if(HI_THERE_FORTIFY_${level})
            target_compile_options(${target} PRIVATE -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${level})
            hi_there_fortifies_printf(${level} printf)
            set(HI_THERE_FORTIFIED_PRINTF ${printf} CACHE INTERNAL "")
            hi_there_hardening_outcome(-D_FORTIFY_SOURCE=${level} ON required)
            return()
        endif()
    endforeach()
    hi_there_hardening_outcome(-D_FORTIFY_SOURCE OFF required)
endfunction()

# Builds `target` as a hardened position-independent executable: static
# when `static` is true and the static libraries are there, else dynamic.
# Sets HI_THERE_LINKED_STATIC in the caller to the mode chosen, and
# HI_THERE_STARTUP_LAYOUT to whether start-up code is laid out together.
function(hi_there_harden target static)
    if(static)
        hi_there_static_pie_links(static)
    endif()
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
        # lld the linker's own layout stays.
        hi_there_link_option(${target}
            "-fuse-ld=lld|LINKER:--symbol-ordering-file=${PROJECT_SOURCE_DIR}/bench/startup-functions.txt|LINKER:--no-warn-symbol-ordering")
        get_target_property(options ${target} LINK_OPTIONS)
        if("-fuse-ld=lld" IN_LIST options)
            set(HI_THERE_STARTUP_LAYOUT ON PARENT_SCOPE)
        endif()
    else()
        hi_there_link_option(${target} -pie)
        foreach(option IN ITEMS "LINKER:--as-needed" "LINKER:--no-copy-dt-needed-entries")
            hi_there_link_option(${target} "${option}")
        endforeach()
    endif()

    # The OpenSSF compiler hardening guide's options for production C++ code
    # (-O2 there is served by the build type's -O3). -fstrict-flex-arrays is
    # tried for compilers that have it (GCC 13, clang 15 and later).
    # Control-flow protection is each machine's own: -fcf-protection for
    # x86 (CET), -mbranch-protection for aarch64 (BTI and pointer
    # authentication); each compiler takes only its machine's.
    foreach(flag IN ITEMS -fstack-protector-strong -fstack-clash-protection
            -fno-delete-null-pointer-checks -fno-strict-overflow -fno-strict-aliasing)
        hi_there_hardening_option(${target} required ${flag})
    endforeach()
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|i[3-6]86)$")
        hi_there_hardening_option(${target} required -fcf-protection=full)
    elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
        hi_there_hardening_option(${target} required -mbranch-protection=standard)
    endif()
    hi_there_hardening_option(${target} "GCC 13 and clang 15 have it" -fstrict-flex-arrays=3)
    # clang 14 gives zero initialisation only behind an opt-in option, which
    # later versions dropped when they made it a plain option.
    hi_there_hardening_option(${target} required -ftrivial-auto-var-init=zero
        "-ftrivial-auto-var-init=zero|-enable-trivial-auto-var-init-zero-knowing-it-will-be-removed-from-clang")
    # Checks in the standard library's containers and strings that catch an
    # out-of-range index.
    target_compile_definitions(${target} PRIVATE _GLIBCXX_ASSERTIONS)
    hi_there_hardening_outcome(-D_GLIBCXX_ASSERTIONS ON required)
    # Fortified calls bypass the sanitizers' own checks of the same calls.
    if(NOT HI_THERE_SANITIZE)
        hi_there_fortify(${target})
    endif()
    foreach(option IN ITEMS "LINKER:-z,relro" "LINKER:-z,now" "LINKER:-z,noexecstack")
        hi_there_link_option(${target} "${option}")
        hi_there_hardening_outcome("${option}" "${HI_THERE_CHOSEN}" required)
    endforeach()

    # Less start-up work: unused code and data dropped, and the relocations
    # applied at every start packed into a compact table.
    hi_there_compile_options(${target} -ffunction-sections -fdata-sections)
    hi_there_link_option(${target} "LINKER:--gc-sections")
    hi_there_link_option(${target} "LINKER:-z,pack-relative-relocs" "LINKER:--pack-dyn-relocs=relr")
endfunction()
