# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# These run inside cpack, whose own policy settings are old.
cmake_policy(VERSION 3.25)

# What the packages say about the code in the program, all written from the
# one list of libraries linked into it (build/embedded-libraries.txt): the
# notice, the copyright file, the licence texts, the SBOM and the Built-Using
# field. Included by the CPack scripts.

# What each kind of embedded code is, and its licence: SPDX, Debian's
# copyright-format name, and the texts it needs.
set(glibc_TITLE "GNU C Library")
set(glibc_PROJECT "https://www.gnu.org/software/libc/")
set(glibc_SPDX "LGPL-2.1-or-later")
set(glibc_DEP5 "LGPL-2.1+")
set(glibc_TEXTS LGPL-2.1-or-later)
# The LGPL makes whoever distributes the program offer the library's
# source, so Debian keeps it (Built-Using); the GCC Runtime Library
# Exception asks nothing of GCC's.
set(glibc_KEEPS_SOURCE ON)
set(gcc_TITLE "GCC runtime libraries")
set(gcc_PROJECT "https://gcc.gnu.org/")
set(gcc_SPDX "GPL-3.0-or-later WITH GCC-exception-3.1")
set(gcc_DEP5 "GPL-3+ with GCC-exception-3.1 exception")
set(gcc_TEXTS GPL-3.0-or-later GCC-exception-3.1)
set(gcc_KEEPS_SOURCE OFF)
# Where the build machine keeps each text, as Debian ships it.
set(LGPL-2.1-or-later_FILE /usr/share/common-licenses/LGPL-2.1)
set(GPL-3.0-or-later_FILE /usr/share/common-licenses/GPL-3)

# Reads the list into:
#   embedded_state   "listed", or what the list says instead: "none" for a
#                    dynamic build, "unknown" where dpkg could not tell
#   embedded_kinds   glibc and/or gcc, those that have files in the list
#   <kind>_FILES, <kind>_PACKAGES, <kind>_UPSTREAM
#   embedded_sources "NAME VERSION" of every Debian source package the code
#                    came from, sorted: the Built-Using entries
#   <source name>_KIND, <source name>_SUPPLIES
function(hi_there_read_embedded list)
    if(NOT EXISTS "${list}")
        message(FATAL_ERROR "hi-there: ${list} is missing; build the project before packaging it")
    endif()
    file(STRINGS "${list}" lines)
    set(state listed)
    set(kinds "")
    set(sources "")
    set(binaries "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^# (none|unknown): ")
            set(state "${CMAKE_MATCH_1}")
            continue()
        elseif(line MATCHES "^#")
            continue()
        endif()
        string(REPLACE "\t" ";" fields "${line}")
        list(LENGTH fields count)
        if(NOT count EQUAL 9)
            message(FATAL_ERROR "hi-there: ${list}: not a line of the list: ${line}")
        endif()
        list(GET fields 0 component)
        list(GET fields 1 file)
        list(GET fields 2 package)
        list(GET fields 3 source)
        list(GET fields 4 version)
        list(GET fields 5 upstream)
        list(GET fields 6 built_from)
        list(GET fields 7 package_version)
        list(GET fields 8 package_arch)
        if(component STREQUAL "glibc")
            set(kind glibc)
        elseif(component MATCHES "^lib(stdc\\+\\+|gcc)$")
            set(kind gcc)
        else()
            message(FATAL_ERROR "hi-there: ${file} (${package}) is linked into hi-there, "
                "and the packaging does not know under what licence")
        endif()
        list(APPEND kinds ${kind})
        get_filename_component(name "${file}" NAME)
        list(APPEND ${kind}_FILES "${name} (${package})")
        list(APPEND ${kind}_PACKAGES "${package}")
        # The binary packages the files came from, each with what it was
        # built from.
        list(APPEND binaries "${package}")
        set(${package}_BINARY "${package_version} ${package_arch}")
        set(${package}_KIND ${kind})
        list(APPEND ${package}_FROM "${source} ${version}")
        if(NOT built_from STREQUAL "-")
            list(APPEND ${package}_FROM "${built_from}")
        endif()
        set(${kind}_UPSTREAM "${upstream}")
        list(APPEND sources "${source} ${version}")
        set(${source}_KIND ${kind})
        list(APPEND ${source}_SUPPLIES "${name}")
        if(NOT built_from STREQUAL "-")
            list(APPEND sources "${built_from}")
            string(REGEX REPLACE " .*" "" origin "${built_from}")
            set(${origin}_KIND ${kind})
            list(APPEND ${origin}_SUPPLIES "${name}")
        endif()
    endforeach()
    if(state STREQUAL "listed" AND NOT sources)
        message(FATAL_ERROR "hi-there: ${list} lists no library and does not say why")
    elseif(state STREQUAL "unknown")
        # A static program all the same: what it holds is known, not whence.
        set(kinds glibc gcc)
    endif()
    list(REMOVE_DUPLICATES kinds)
    list(SORT kinds)
    list(REMOVE_DUPLICATES sources)
    list(SORT sources)
    set(embedded_state "${state}" PARENT_SCOPE)
    set(embedded_kinds "${kinds}" PARENT_SCOPE)
    set(embedded_sources "${sources}" PARENT_SCOPE)
    list(REMOVE_DUPLICATES binaries)
    list(SORT binaries)
    set(embedded_binaries "${binaries}" PARENT_SCOPE)
    foreach(binary IN LISTS binaries)
        list(REMOVE_DUPLICATES ${binary}_FROM)
        foreach(suffix IN ITEMS BINARY KIND FROM)
            set(${binary}_${suffix} "${${binary}_${suffix}}" PARENT_SCOPE)
        endforeach()
    endforeach()
    foreach(kind IN LISTS kinds)
        list(REMOVE_DUPLICATES ${kind}_FILES)
        list(REMOVE_DUPLICATES ${kind}_PACKAGES)
        foreach(suffix IN ITEMS FILES PACKAGES UPSTREAM)
            set(${kind}_${suffix} "${${kind}_${suffix}}" PARENT_SCOPE)
        endforeach()
    endforeach()
    foreach(entry IN LISTS sources)
        string(REGEX REPLACE " .*" "" name "${entry}")
        list(REMOVE_DUPLICATES ${name}_SUPPLIES)
        set(${name}_KIND "${${name}_KIND}" PARENT_SCOPE)
        set(${name}_SUPPLIES "${${name}_SUPPLIES}" PARENT_SCOPE)
    endforeach()
endfunction()

# The .deb's fields from the sources read above, as Debian Policy 7.8 and
# dpkg 1.21 mean them: `static` for Static-Built-Using, every source
# package linked in ("gcc-12 (= 12.2.0-14), glibc (= 2.36-9)"); `kept` for
# Built-Using, only those whose licence makes Debian keep the source.
function(hi_there_built_using which result)
    set(entries "")
    foreach(entry IN LISTS embedded_sources)
        string(REGEX REPLACE " .*" "" name "${entry}")
        if(which STREQUAL "kept" AND NOT ${${name}_KIND}_KEEPS_SOURCE)
            continue()
        endif()
        string(REPLACE " " " (= " entry "${entry}")
        list(APPEND entries "${entry})")
    endforeach()
    list(JOIN entries ", " joined)
    set(${result} "${joined}" PARENT_SCOPE)
endfunction()

# The GCC Runtime Library Exception as the GCC packages' copyright file on
# this machine has it.
function(hi_there_gcc_exception result)
    set(copyrights "")
    foreach(package IN LISTS gcc_PACKAGES)
        list(APPEND copyrights "/usr/share/doc/${package}/copyright")
    endforeach()
    if(NOT copyrights)
        file(GLOB copyrights /usr/share/doc/gcc-*-base/copyright)
    endif()
    foreach(copyright IN LISTS copyrights)
        if(EXISTS "${copyright}")
            file(READ "${copyright}" text)
            string(FIND "${text}" "GCC RUNTIME LIBRARY EXCEPTION" start)
            string(FIND "${text}" "requirements of the license of GCC." end)
            if(start GREATER -1 AND end GREATER start)
                math(EXPR length "${end} - ${start} + 35")
                string(SUBSTRING "${text}" ${start} ${length} exception)
                set(${result} "${exception}\n" PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
    message(FATAL_ERROR "hi-there: no GCC copyright file on this machine (${copyrights}) holds "
        "the GCC Runtime Library Exception; it must ship with the program")
endfunction()

# Writes the licence texts that the embedded code needs into `dir`, one file
# per SPDX name, from the build machine.
function(hi_there_write_licence_texts dir)
    foreach(kind IN LISTS embedded_kinds)
        foreach(text IN LISTS ${kind}_TEXTS)
            if(text STREQUAL "GCC-exception-3.1")
                hi_there_gcc_exception(exception)
                file(WRITE "${dir}/${text}.txt" "${exception}")
            elseif(EXISTS "${${text}_FILE}")
                file(COPY_FILE "${${text}_FILE}" "${dir}/${text}.txt")
            else()
                message(FATAL_ERROR "hi-there: ${${text}_FILE} is missing; the ${text} text "
                    "must ship with the program")
            endif()
        endforeach()
    endforeach()
endfunction()

# Where a reader of the package finds the texts of `kind`'s licence:
# `common` for Debian's /usr/share/common-licenses and the copyright file,
# else the directory, relative to the doc directory, that holds them.
function(hi_there_texts_of kind texts result)
    if(texts STREQUAL "common" AND kind STREQUAL "glibc")
        set(where "/usr/share/common-licenses/LGPL-2.1")
    elseif(texts STREQUAL "common")
        set(where "/usr/share/common-licenses/GPL-3, and the Exception in copyright")
    else()
        set(where "")
        foreach(text IN LISTS ${kind}_TEXTS)
            list(APPEND where "${texts}/${text}.txt")
        endforeach()
        list(JOIN where ", " where)
    endif()
    set(${result} "${where}" PARENT_SCOPE)
endfunction()

# The notice: what the program contains, under what licences, where their
# source is and how to rebuild hi-there against a changed library.
function(hi_there_notice file texts)
    set(n "hi-there ${CPACK_PACKAGE_VERSION} for ${CPACK_HI_THERE_PROCESSOR} Linux\n\n")
    if(embedded_state STREQUAL "none")
        message(FATAL_ERROR "hi-there: a dynamic build embeds no library and has no notice")
    endif()
    string(APPEND n "hi-there is linked statically. Besides its own code, under the MIT licence,\n")
    string(APPEND n "the program contains code of the GNU C Library and of GCC's runtime\n")
    string(APPEND n "libraries, under their own licences, as found on the machine that built it:\n")
    if(embedded_state STREQUAL "unknown")
        string(APPEND n "\nTheir origin is unknown: this build could not tell which packages they\n")
        string(APPEND n "came from, or their versions.\n")
    endif()
    foreach(kind IN LISTS embedded_kinds)
        string(STRIP "${${kind}_TITLE} ${${kind}_UPSTREAM}" title)
        string(APPEND n "\n* ${title}, ${${kind}_PROJECT}\n")
        list(JOIN ${kind}_FILES ", " files)
        if(files)
            string(APPEND n "  Linked from: ${files}\n")
        endif()
        set(from "")
        foreach(entry IN LISTS embedded_sources)
            string(REGEX REPLACE " .*" "" name "${entry}")
            if(${name}_KIND STREQUAL kind)
                list(APPEND from "${entry}")
            endif()
        endforeach()
        list(JOIN from ", " from)
        if(from)
            string(APPEND n "  Debian source packages: ${from}\n")
        endif()
        string(APPEND n "  Licence: ${${kind}_SPDX}\n")
        hi_there_texts_of(${kind} "${texts}" where)
        string(APPEND n "  Licence texts: ${where}\n")
    endforeach()
    # The source offered beside the program: the .dsc of each source
    # package that Built-Using names, and the release tarball.
    hi_there_built_using(kept kept)
    string(REPLACE ", " ";" kept "${kept}")
    set(offered "")
    foreach(entry IN LISTS kept)
        string(REGEX REPLACE "^([^ ]+) \\(= ([0-9]+:)?([^)]+)\\)$" "\\1_\\3.dsc" dsc "${entry}")
        string(REGEX REPLACE " \\(= (.*)\\)$" " \\1" entry "${entry}")
        string(APPEND offered "  - ${dsc} and every file that it lists: the Debian source
    package ${entry}, which Built-Using names;\n")
    endforeach()
    if(NOT offered AND embedded_state STREQUAL "unknown")
        set(offered "  - (this build could not tell which Debian source packages the GNU C
    Library came from, so none is named here);\n")
    endif()
    if(CPACK_HI_THERE_HOMEPAGE)
        set(place "${CPACK_HI_THERE_HOMEPAGE}")
    else()
        set(place "no download location is set for this build")
    endif()
    string(APPEND n "
Source: the corresponding source is offered beside these packages, from the
same place (${place}), and published together with them:

${offered}  - hi-there-${CPACK_PACKAGE_VERSION}.tar.gz: hi-there's complete source, the release tarball.

Whoever passes the program on offers them with it: in a build of this
release, `cmake --build build --target corresponding_source` writes them to
build/corresponding-source/.

Rebuilding against a changed library: the GNU C Library's licence lets you
change the library and relink hi-there with your changed version. Put your
changed libc.a and its start files (rcrt1.o, crti.o and crtn.o, from the
same build of the library) in one directory, DIR, and run, in the unpacked
release tarball:

    cmake -S . -B build -DCMAKE_EXE_LINKER_FLAGS=\"-BDIR -LDIR\" && cmake --build build

-B makes the compiler take the start files from DIR, and -L the library;
build/hi-there is then linked with them, as build/hi-there.map shows.
Configuring with -DHI_THERE_STATIC=OFF instead builds a program that uses
the system's shared libraries when it runs.
")
    file(WRITE "${file}" "${n}")
endfunction()

# Debian's machine-readable copyright file for everything the package
# holds: hi-there's own files, and the code embedded in the program.
# `texts` is `common` (Debian's /usr/share/common-licenses) or the
# directory, relative to the copyright file, that holds the texts.
function(hi_there_copyright source file texts)
    file(READ "${source}" c)
    if(NOT embedded_state STREQUAL "none")
        # Files patterns name source paths, and the embedded code has none
        # in hi-there's source: the header says what the program as a whole
        # is under, and why.
        set(licences "Expat")
        foreach(kind IN LISTS embedded_kinds)
            list(APPEND licences "${${kind}_DEP5}")
        endforeach()
        list(JOIN licences " and " licences)
        string(FIND "${c}" "\n\n" end)
        string(SUBSTRING "${c}" 0 ${end} header)
        string(SUBSTRING "${c}" ${end} -1 rest)
        set(c "${header}
License: ${licences}
Comment: The program, bin/hi-there under the installation's prefix, is linked
 statically: besides hi-there's own code it holds code of the GNU C Library
 and of GCC's runtime libraries, under their own licences, which follow.
 NOTICE, beside this file, names their versions and Debian source packages,
 the source offered beside the program, and how to relink it with a changed
 C library.${rest}")
        foreach(kind IN LISTS embedded_kinds)
            string(APPEND c "\nLicense: ${${kind}_DEP5}\n")
            if(kind STREQUAL "glibc")
                string(APPEND c " The GNU C Library is free software; you can redistribute it and/or
 modify it under the terms of the GNU Lesser General Public License as
 published by the Free Software Foundation; either version 2.1 of the
 License, or (at your option) any later version.
 .
 The GNU C Library is distributed in the hope that it will be useful, but
 WITHOUT ANY WARRANTY; without even the implied warranty of
 MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU Lesser
 General Public License for more details.
 .
")
                if(texts STREQUAL "common")
                    string(APPEND c " On Debian systems, the complete text of the GNU Lesser General Public
 License version 2.1 can be found in `/usr/share/common-licenses/LGPL-2.1'.\n")
                else()
                    string(APPEND c " The complete text of the GNU Lesser General Public License version 2.1
 is in ${texts}/LGPL-2.1-or-later.txt.\n")
                endif()
            else()
                string(APPEND c " GCC's runtime libraries are free software; you can redistribute them
 and/or modify them under the terms of the GNU General Public License as
 published by the Free Software Foundation; either version 3, or (at your
 option) any later version, with the GCC Runtime Library Exception,
 version 3.1, which follows.
 .
")
                if(texts STREQUAL "common")
                    string(APPEND c " On Debian systems, the complete text of the GNU General Public License
 version 3 can be found in `/usr/share/common-licenses/GPL-3'.\n")
                else()
                    string(APPEND c " The complete text of the GNU General Public License version 3 is in
 ${texts}/GPL-3.0-or-later.txt, and the Exception in
 ${texts}/GCC-exception-3.1.txt.\n")
                endif()
                hi_there_gcc_exception(exception)
                # A copyright file's continuation lines start with a space;
                # an empty one is a lone dot.
                string(REGEX REPLACE "\n+$" "" exception "${exception}")
                string(REGEX REPLACE "\n\n+" "\n.\n" exception "${exception}")
                string(REPLACE "\n" "\n " exception "${exception}")
                string(APPEND c " .\n ${exception}\n")
            endif()
        endforeach()
    endif()
    file(WRITE "${file}" "${c}")
endfunction()

# A JSON string, quotes included.
function(hi_there_json result text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    set(${result} "\"${text}\"" PARENT_SCOPE)
endfunction()

# An SPDX identifier's tail: letters, digits, dots and dashes.
function(hi_there_spdx_id result text)
    string(REGEX REPLACE "[^A-Za-z0-9.-]" "-" text "${text}")
    set(${result} "${text}" PARENT_SCOPE)
endfunction()

# One package of the SBOM, as a JSON object. `fields` are further
# "key": value members, already JSON.
function(hi_there_spdx_package result id name version licence purl comment supplier download)
    foreach(var IN ITEMS name version licence purl comment supplier download)
        hi_there_json(${var} "${${var}}")
    endforeach()
    set(p "    {\n      \"SPDXID\": \"${id}\",\n      \"name\": ${name},\n")
    string(APPEND p "      \"versionInfo\": ${version},\n      \"supplier\": ${supplier},\n")
    string(APPEND p "      \"downloadLocation\": ${download},\n      \"filesAnalyzed\": false,\n")
    string(APPEND p "      \"licenseDeclared\": ${licence},\n")
    foreach(field IN LISTS ARGN)
        string(APPEND p "      ${field},\n")
    endforeach()
    string(APPEND p "      \"comment\": ${comment},\n")
    string(APPEND p "      \"externalRefs\": [\n        {\n          \"referenceCategory\": \"PACKAGE-MANAGER\",\n")
    string(APPEND p "          \"referenceType\": \"purl\",\n          \"referenceLocator\": ${purl}\n        }\n      ]\n    }")
    set(${result} "${p}" PARENT_SCOPE)
endfunction()

# A purl's version, as purl's own rules and deb examples write it:
# "+" escaped, since it stands for a space in a query; ":" never.
function(hi_there_purl_version result version)
    string(REPLACE "+" "%2B" version "${version}")
    set(${result} "${version}" PARENT_SCOPE)
endfunction()

# The SPDX 2.3 SBOM of the program `binary` as shipped: hi-there, each
# Debian source package whose code is linked into it, and the tools that
# built it (build/build-tools.txt).
function(hi_there_sbom file binary tools depends)
    file(SHA256 "${binary}" sha256)
    set(version "${CPACK_PACKAGE_VERSION}")
    set(name "hi-there-${version}-${CPACK_SYSTEM_NAME}")
    string(TIMESTAMP created "%Y-%m-%dT%H:%M:%SZ" UTC)
    set(packages "")
    set(relations "")
    set(main "SPDXRef-Package-hi-there")
    set(comment "The program hi-there, for ${CPACK_HI_THERE_PROCESSOR} Linux, as shipped (stripped)")
    if(embedded_state STREQUAL "unknown")
        string(APPEND comment ". It is linked statically with the GNU C Library and GCC's runtime "
            "libraries, whose origin is unknown: dpkg could not tell which packages they came from")
    endif()
    if(CPACK_HI_THERE_HOMEPAGE)
        set(download "${CPACK_HI_THERE_HOMEPAGE}")
    else()
        set(download NOASSERTION)
    endif()
    hi_there_spdx_package(package "${main}" hi-there "${version}" MIT "pkg:generic/hi-there@${version}"
        "${comment}" "Organization: hi-there developers" "${download}"
        "\"licenseConcluded\": \"NOASSERTION\""
        "\"copyrightText\": \"2026 The hi-there developers\""
        "\"primaryPackagePurpose\": \"APPLICATION\""
        "\"checksums\": [\n        {\n          \"algorithm\": \"SHA256\",\n          \"checksumValue\": \"${sha256}\"\n        }\n      ]")
    list(APPEND packages "${package}")
    list(APPEND relations "SPDXRef-DOCUMENT DESCRIBES ${main}")
    foreach(entry IN LISTS embedded_sources)
        string(REGEX REPLACE " .*" "" source "${entry}")
        string(REGEX REPLACE "^[^ ]* " "" source_version "${entry}")
        set(kind "${${source}_KIND}")
        hi_there_spdx_id(id "SPDXRef-Package-deb-source-${source}-${source_version}")
        hi_there_purl_version(purl_version "${source_version}")
        list(JOIN ${source}_SUPPLIES ", " supplies)
        hi_there_spdx_package(package "${id}" "${source}" "${source_version}" "${${kind}_SPDX}"
            "pkg:deb/debian/${source}@${purl_version}?arch=source"
            "Debian source package of the ${${kind}_TITLE} code linked into hi-there from ${supplies}"
            "Organization: Debian" NOASSERTION
            "\"licenseConcluded\": \"NOASSERTION\""
            "\"copyrightText\": \"NOASSERTION\""
            "\"primaryPackagePurpose\": \"LIBRARY\"")
        list(APPEND packages "${package}")
        set(source_id_${source} "${id}")
    endforeach()
    # A dynamic program links at run time the libraries of the packages
    # that its .deb depends on, at the versions its Depends names.
    string(REPLACE ", " ";" depends "${depends}")
    foreach(entry IN LISTS depends)
        if(NOT entry MATCHES "^([^ ]+)( \\((.*)\\))?$")
            message(FATAL_ERROR "hi-there: not a Depends entry: ${entry}")
        endif()
        set(library "${CMAKE_MATCH_1}")
        set(wanted "${CMAKE_MATCH_3}")
        if(NOT wanted)
            set(wanted NOASSERTION)
        endif()
        hi_there_spdx_id(id "SPDXRef-Package-deb-run-time-${library}")
        hi_there_spdx_package(package "${id}" "${library}" "${wanted}" NOASSERTION
            "pkg:deb/debian/${library}?arch=${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}"
            "Debian package whose shared library hi-there loads at run time, at a version that hi-there's Depends field asks for"
            "Organization: Debian" NOASSERTION
            "\"licenseConcluded\": \"NOASSERTION\""
            "\"copyrightText\": \"NOASSERTION\""
            "\"primaryPackagePurpose\": \"LIBRARY\"")
        list(APPEND packages "${package}")
        list(APPEND relations "${main} DYNAMIC_LINK ${id}")
    endforeach()
    # hi-there links statically the binary packages that the files came
    # from, each generated from its source packages.
    foreach(binary IN LISTS embedded_binaries)
        string(REPLACE " " ";" fields "${${binary}_BINARY}")
        list(GET fields 0 binary_version)
        list(GET fields 1 binary_arch)
        set(kind "${${binary}_KIND}")
        hi_there_spdx_id(id "SPDXRef-Package-deb-${binary}-${binary_version}")
        hi_there_purl_version(purl_version "${binary_version}")
        hi_there_spdx_package(package "${id}" "${binary}" "${binary_version}" "${${kind}_SPDX}"
            "pkg:deb/debian/${binary}@${purl_version}?arch=${binary_arch}"
            "Debian package whose ${${kind}_TITLE} files were linked into hi-there"
            "Organization: Debian" NOASSERTION
            "\"licenseConcluded\": \"NOASSERTION\""
            "\"copyrightText\": \"NOASSERTION\""
            "\"primaryPackagePurpose\": \"LIBRARY\"")
        list(APPEND packages "${package}")
        set(binary_id_${binary} "${id}")
        list(APPEND relations "${main} STATIC_LINK ${id}")
        foreach(from IN LISTS ${binary}_FROM)
            string(REGEX REPLACE " .*" "" from "${from}")
            list(APPEND relations "${id} GENERATED_FROM ${source_id_${from}}")
        endforeach()
    endforeach()
    file(STRINGS "${tools}" lines)
    foreach(line IN LISTS lines)
        string(REPLACE "|" ";" fields "${line}")
        list(GET fields 0 role)
        list(GET fields 2 tool)
        list(GET fields 3 package)
        if(package)
            string(REPLACE " " ";" package "${package}")
            list(GET package 0 tool_name)
            list(GET package 1 tool_version)
            list(GET package 2 tool_arch)
            hi_there_purl_version(purl_version "${tool_version}")
            set(purl "pkg:deb/debian/${tool_name}@${purl_version}?arch=${tool_arch}")
            set(supplier "Organization: Debian")
        elseif(tool)
            string(REGEX REPLACE " [^ ]*$" "" tool_name "${tool}")
            string(REGEX REPLACE "^.* " "" tool_version "${tool}")
            set(purl "pkg:generic/${tool_name}@${tool_version}")
            set(supplier NOASSERTION)
        else()
            continue()
        endif()
        # The C library's headers come with the static library linked in.
        if(DEFINED binary_id_${tool_name})
            list(APPEND relations "${binary_id_${tool_name}} BUILD_TOOL_OF ${main}")
            continue()
        endif()
        hi_there_spdx_id(id "SPDXRef-Package-build-tool-${tool_name}")
        hi_there_spdx_package(package "${id}" "${tool_name}" "${tool_version}" NOASSERTION "${purl}"
            "The ${role} that built hi-there" "${supplier}" NOASSERTION
            "\"licenseConcluded\": \"NOASSERTION\""
            "\"copyrightText\": \"NOASSERTION\""
            "\"primaryPackagePurpose\": \"APPLICATION\"")
        list(APPEND packages "${package}")
        list(APPEND relations "${id} BUILD_TOOL_OF ${main}")
    endforeach()

    set(j "{\n  \"spdxVersion\": \"SPDX-2.3\",\n  \"dataLicense\": \"CC0-1.0\",\n")
    string(APPEND j "  \"SPDXID\": \"SPDXRef-DOCUMENT\",\n  \"name\": \"${name}\",\n")
    string(APPEND j "  \"documentNamespace\": \"https://hi-there.example.org/spdx/${name}-${sha256}\",\n")
    string(APPEND j "  \"creationInfo\": {\n    \"created\": \"${created}\",\n")
    string(APPEND j "    \"creators\": [\n      \"Tool: hi-there-package-docs-${version}\",\n")
    string(APPEND j "      \"Organization: hi-there developers\"\n    ]\n  },\n")
    string(APPEND j "  \"documentDescribes\": [\n    \"${main}\"\n  ],\n")
    list(JOIN packages ",\n" packages)
    string(APPEND j "  \"packages\": [\n${packages}\n  ],\n  \"relationships\": [\n")
    set(rows "")
    foreach(relation IN LISTS relations)
        string(REPLACE " " ";" parts "${relation}")
        list(GET parts 0 from)
        list(GET parts 1 type)
        list(GET parts 2 to)
        list(APPEND rows "    {\n      \"spdxElementId\": \"${from}\",\n      \"relationshipType\": \"${type}\",\n      \"relatedSpdxElement\": \"${to}\"\n    }")
    endforeach()
    list(JOIN rows ",\n" rows)
    string(APPEND j "${rows}\n  ]\n}\n")
    # Refuse to ship what would not parse.
    string(JSON ignored ERROR_VARIABLE error LENGTH "${j}" packages)
    if(error)
        message(FATAL_ERROR "hi-there: the SBOM is not JSON: ${error}")
    endif()
    file(WRITE "${file}" "${j}")
endfunction()
