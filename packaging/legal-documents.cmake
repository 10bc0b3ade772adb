# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# These run inside cpack and `cmake -P`, whose own policy settings are old.
cmake_policy(VERSION 3.25)

# What the packages say about the code in the program: the notice, the
# copyright file, the licence texts, the SBOM and the Built-Using fields.
# packaging/legal-documents.py writes them all from the one table of
# licences, packaging/legal.json, the linker's map and the list of the
# libraries linked in (build/embedded-libraries.txt); these functions only
# run it. Included by build/legal-documents.cmake, which configure writes
# for the tarball's staging, and by the corresponding_source target
# (debian/rules runs legal-documents.py itself); they set `hi_there_python`,
# `hi_there_source_dir` and `hi_there_binary_dir` first.

# What the list of linked libraries says of them: "listed", or "unknown"
# where dpkg could not tell.
function(hi_there_embedded_state result)
    set(list "${hi_there_binary_dir}/embedded-libraries.txt")
    if(NOT EXISTS "${list}")
        message(FATAL_ERROR "hi-there: ${list} is missing; build the project before packaging it")
    endif()
    file(STRINGS "${list}" said REGEX "^# (unknown): ")
    if(said MATCHES "^# (unknown): ")
        set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    else()
        set(${result} listed PARENT_SCOPE)
    endif()
endfunction()

# Runs the generator: `what` and its own arguments after it.
function(hi_there_legal_documents output what)
    # Installed since configure ran, python3 is found here all the same.
    if(NOT hi_there_python)
        include("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../cmake/python.cmake")
        hi_there_find_python(hi_there_python NO_CACHE)
    endif()
    if(NOT hi_there_python)
        message(FATAL_ERROR "hi-there: python3 is needed to write what the packages say about "
            "the code in the program, with python3-debian: install them (Debian packages python3 and "
            "python3-debian), or set HI_THERE_PYTHON to one that has it")
    endif()
    execute_process(
        COMMAND "${hi_there_python}" "${hi_there_source_dir}/packaging/legal-documents.py" ${what}
            --source-dir "${hi_there_source_dir}" --binary-dir "${hi_there_binary_dir}" ${ARGN}
        OUTPUT_VARIABLE out ERROR_VARIABLE error RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "hi-there: ${error}")
    endif()
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

# The .deb's fields, as Debian Policy 7.8 and dpkg 1.21 mean them:
# Built-Using, the source packages whose licence makes Debian keep them;
# Static-Built-Using, every source package linked in (for a dynamic
# build, those of the start files).
function(hi_there_built_using kept static)
    hi_there_legal_documents(fields fields)
    set(built_using "")
    set(static_built_using "")
    if(fields MATCHES "(^|\n)Built-Using: ([^\n]*)")
        set(built_using "${CMAKE_MATCH_2}")
    endif()
    if(fields MATCHES "(^|\n)Static-Built-Using: ([^\n]*)")
        set(static_built_using "${CMAKE_MATCH_2}")
    endif()
    set(${kept} "${built_using}" PARENT_SCOPE)
    set(${static} "${static_built_using}" PARENT_SCOPE)
endfunction()

# Writes the legal documents of the program `program`, as shipped, into
# `doc`: with `texts` common, the .deb's, which point to the texts that
# Debian keeps in /usr/share/common-licenses; with LICENSES, the tarball's,
# which may go to any Linux system and carry them. The tarball's SBOM is the
# same as the .deb's: a dynamic program's Depends comes from dpkg-shlibdeps,
# as the .deb's does (debian/rules runs legal-documents.py itself, with the
# package's substvars).
function(hi_there_package_docs doc program texts)
    set(depends "")
    if(NOT hi_there_linked_static)
        # Its own words reach the terminal: where it fails, they say why.
        execute_process(COMMAND dpkg-shlibdeps -O "${program}"
            WORKING_DIRECTORY "${hi_there_source_dir}" OUTPUT_VARIABLE depends
            OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
    endif()
    # `--option=value`, as an empty value is still an argument.
    hi_there_legal_documents(ignored docs "--out=${doc}" "--texts=${texts}"
        "--program=${program}" "--depends=${depends}")
endfunction()
