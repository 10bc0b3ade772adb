# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Writes the list of library files linked into hi-there, with the Debian
# packages they came from, after every link:
#
#   cmake -D ORIGIN=dpkg|unknown -D MAP=LINKER_MAP -D OUTPUT=LIST
#         -D DPKG_QUERY=PATH -P list-embedded-libraries.cmake
#
# One line per file, tab-separated: the component it belongs to (glibc,
# libstdc++, libgcc), the file, its Debian binary package, that package's
# source package, source version and upstream version, and, for a package
# rebuilt from another source package (Debian's cross libraries are), that
# source and its version from the package's Built-Using field, else "-"
# (the upstream version is then that source's); then the binary package's
# own version and Architecture, as dpkg has them.
# ORIGIN unknown (no dpkg) gives no lines, only a comment that says why.

cmake_minimum_required(VERSION 3.25)

set(header "# Libraries linked into hi-there, read off the linker's map and dpkg.\n")
string(APPEND header "# component\tfile\tpackage\tsource\tversion\tupstream version\tbuilt from\tpackage version\tpackage architecture\n")
if(NOT ORIGIN STREQUAL "dpkg")
    file(WRITE "${OUTPUT}" "${header}# unknown: dpkg cannot tell which packages the libraries linked into hi-there come from\n")
    return()
endif()

# The files the linker took code from: archives named with a member, as
# "/path/libc.a(printf.o)", and objects named alone, as "/path/crti.o".
# GNU ld's map also lists archives that gave nothing; those have no member.
file(STRINGS "${MAP}" lines REGEX "/[^ ():]+\\.(a\\(|o)")
set(files "")
foreach(line IN LISTS lines)
    # Only absolute paths: the program's own objects are named relative to
    # the build directory.
    string(REGEX MATCHALL "(^|[ \t])/[^ ():]+\\.a\\(|(^|[ \t])/[^ ():]+\\.o([^a-zA-Z0-9_.]|$)" found "${line}")
    foreach(file IN LISTS found)
        string(REGEX REPLACE "^[ \t]+|\\($|[^a-zA-Z0-9_.]$" "" file "${file}")
        file(REAL_PATH "${file}" file)
        list(APPEND files "${file}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES files)
list(SORT files)
if(NOT files)
    message(FATAL_ERROR "hi-there: the linker's map ${MAP} names no library file")
endif()

function(component_of file result)
    get_filename_component(name "${file}" NAME)
    if(name MATCHES "^(libc|libm|libm-[0-9.]+|libmvec|libpthread|libdl|librt|libc_nonshared)\\.a$"
            OR name MATCHES "^(crt1|rcrt1|Scrt1|crti|crtn)\\.o$")
        set(${result} glibc PARENT_SCOPE)
    elseif(name MATCHES "^lib(stdc\\+\\+|supc\\+\\+)\\.a$")
        set(${result} libstdc++ PARENT_SCOPE)
    elseif(name MATCHES "^libgcc(_eh)?\\.a$" OR name MATCHES "^crt(begin|end)[ST]?\\.o$")
        set(${result} libgcc PARENT_SCOPE)
    else()
        set(${result} unknown PARENT_SCOPE)
    endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/../dpkg.cmake)

# Which package holds each file, and where its code came from.
set(rows "")
foreach(file IN LISTS files)
    hi_there_dpkg_owner("${DPKG_QUERY}" "${file}" package)
    if(NOT package)
        message(WARNING "hi-there: ${file} is linked into hi-there and belongs to no Debian "
            "package; the packages will not name the libraries")
        file(WRITE "${OUTPUT}" "${header}# unknown: ${file} belongs to no Debian package\n")
        return()
    endif()
    execute_process(COMMAND "${DPKG_QUERY}" --show
        "--showformat=\${source:Package}\t\${source:Version}\t\${source:Upstream-Version}\t\${Version}\t\${Architecture}\t\${Built-Using}"
        "${package}" OUTPUT_VARIABLE fields COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCH "^([^\t]*)\t([^\t]*)\t([^\t]*)\t([^\t]*)\t([^\t]*)\t(.*)$" fields "${fields}")
    set(source "${CMAKE_MATCH_1}")
    set(version "${CMAKE_MATCH_2}")
    set(upstream "${CMAKE_MATCH_3}")
    set(package_version "${CMAKE_MATCH_4}")
    set(package_arch "${CMAKE_MATCH_5}")
    set(built_using "${CMAKE_MATCH_6}")
    component_of("${file}" component)
    if(component STREQUAL "unknown")
        message(WARNING "hi-there: ${file} (${package}) is linked into hi-there, and the "
            "packaging does not know what it is or under what licence")
    endif()
    # A rebuilt package's code is its origin's: take the entry of its
    # Built-Using field for the source this component comes from.
    set(origin_pattern "^$")
    if(component STREQUAL "glibc")
        set(origin_pattern "^glibc$")
    elseif(component MATCHES "^lib(stdc\\+\\+|gcc)$")
        set(origin_pattern "^gcc-[0-9]+$")
    endif()
    set(built_from "-")
    string(REPLACE ", " ";" entries "${built_using}")
    foreach(entry IN LISTS entries)
        if(entry MATCHES "^([^ ]+) \\(= ([^)]+)\\)$")
            set(name "${CMAKE_MATCH_1}")
            set(origin_version "${CMAKE_MATCH_2}")
            if(name MATCHES "${origin_pattern}")
                set(built_from "${name} ${origin_version}")
                # The upstream version is the origin's, less epoch and revision.
                string(REGEX REPLACE "^[0-9]+:|-[^-]*$" "" upstream "${origin_version}")
            endif()
        endif()
    endforeach()
    string(REGEX REPLACE ":.*" "" package "${package}")
    string(APPEND rows "${component}\t${file}\t${package}\t${source}\t${version}\t${upstream}\t${built_from}\t${package_version}\t${package_arch}\n")
endforeach()
file(WRITE "${OUTPUT}" "${header}${rows}")
