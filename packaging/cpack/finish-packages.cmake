# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# These run inside cpack, whose own policy settings are old.
cmake_policy(VERSION 3.25)

# Run by CPack once it has made the packages:
# - CPack lists a tarball's files in the order the file system hands them
#   out, which differs between file systems, so each tarball is packed again
#   in name order, with owner, modes and time stamps fixed;
# - CPack has no Built-Using or Static-Built-Using field for a .deb, so the
#   .deb is made again by dpkg-deb from what CPack put in it, with the fields
#   added from the list of libraries linked into the program. dpkg-deb also
#   gives the ar members fixed modes and clamps every time stamp to
#   SOURCE_DATE_EPOCH, which CPack does not;
# - beside each package goes its debug companion, holding the program's
#   debug information, split off the unstripped build and named by its
#   build ID, as Debian's debhelper makes it: hi-there-dbgsym for the .deb,
#   and a -debug tarball for the tarball, which unpacks into the same tree.
#   Both carry the program's notice and licence texts: the dbgsym package
#   by its documentation directory's link to the program's package, on which
#   it depends at the same version (Debian Policy 12.5), the debug tarball as
#   copies.

# Writes the debug file of the program that `package` ships under
# `tree`/`under`/.build-id/, and sets `result` to its build ID. Fails
# unless the shipped program and the build it was stripped from carry the
# same 160-bit build ID.
function(hi_there_debug_file shipped tree under result)
    foreach(program IN ITEMS "${shipped}" "${CPACK_HI_THERE_BINARY_DIR}/hi-there")
        execute_process(COMMAND "${CPACK_HI_THERE_READELF}" --notes --wide "${program}"
            OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
        if(NOT notes MATCHES "Build ID: ([0-9a-f]+)")
            message(FATAL_ERROR "hi-there: ${program} has no build ID")
        endif()
        list(APPEND ids "${CMAKE_MATCH_1}")
    endforeach()
    list(GET ids 0 id)
    list(REMOVE_DUPLICATES ids)
    string(LENGTH "${id}" length)
    if(NOT ids STREQUAL id OR NOT length EQUAL 40)
        message(FATAL_ERROR "hi-there: the shipped program's build ID is not the 160-bit one "
            "of the build it was stripped from: ${ids}")
    endif()
    string(SUBSTRING "${id}" 0 2 head)
    string(SUBSTRING "${id}" 2 -1 rest)
    set(file "${tree}/${under}/.build-id/${head}/${rest}.debug")
    file(MAKE_DIRECTORY "${tree}/${under}/.build-id/${head}")
    execute_process(COMMAND "${CPACK_HI_THERE_OBJCOPY}" --only-keep-debug
        --compress-debug-sections=zlib "${CPACK_HI_THERE_BINARY_DIR}/hi-there" "${file}"
        COMMAND_ERROR_IS_FATAL ANY)
    file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    set(${result} "${id}" PARENT_SCOPE)
endfunction()

# A tarball of the directory `top` under `parent`, in name order, owned by
# root, with fixed modes and time stamps.
function(hi_there_tarball parent top tarball)
    execute_process(
        COMMAND tar --create --file=- --directory=${parent} --sort=name --format=gnu
            --owner=root:0 --group=root:0 --mode=u+rw,go=rX
            --mtime=@$ENV{SOURCE_DATE_EPOCH} -- ${top}
        COMMAND gzip -9 --no-name
        OUTPUT_FILE "${tarball}"
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.tar\\.gz$")
        set(unpacked "${CPACK_TOPLEVEL_DIRECTORY}/repacked")
        file(REMOVE_RECURSE "${unpacked}")
        file(MAKE_DIRECTORY "${unpacked}")
        execute_process(COMMAND tar -xzf "${package}" --touch -C "${unpacked}"
            COMMAND_ERROR_IS_FATAL ANY)
        file(GLOB tops RELATIVE "${unpacked}" "${unpacked}/*")
        hi_there_tarball("${unpacked}" "${tops}" "${package}")
        # The binary tarball's debug tarball: the same top directory, with
        # lib/debug beside bin, so that both unpack into one tree. The
        # release tarball of the source has none.
        if(NOT CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
            set(debug "${CPACK_TOPLEVEL_DIRECTORY}/debug")
            file(REMOVE_RECURSE "${debug}")
            hi_there_debug_file("${unpacked}/${tops}/bin/hi-there" "${debug}/${tops}" lib/debug id)
            # Its debug file describes the library code linked in, so it
            # carries the program's notice and licence texts too, at the same
            # place: unpacked into one tree, the two tarballs agree there.
            file(COPY "${unpacked}/${tops}/share/doc" DESTINATION "${debug}/${tops}/share")
            execute_process(COMMAND find "${debug}" -exec touch --no-dereference
                --date "@$ENV{SOURCE_DATE_EPOCH}" {} + COMMAND_ERROR_IS_FATAL ANY)
            hi_there_tarball("${debug}" "${tops}"
                "${CPACK_PACKAGE_DIRECTORY}/${CPACK_HI_THERE_DEBUG_TARBALL_FILE}")
            file(REMOVE_RECURSE "${debug}")
        endif()
        file(REMOVE_RECURSE "${unpacked}")
    elseif(package MATCHES "\\.deb$")
        set(hi_there_python "${CPACK_HI_THERE_PYTHON}")
        set(hi_there_source_dir "${CPACK_HI_THERE_SOURCE_DIR}")
        set(hi_there_binary_dir "${CPACK_HI_THERE_BINARY_DIR}")
        include("${CPACK_HI_THERE_SOURCE_DIR}/cmake/package-docs.cmake")
        hi_there_built_using(built_using static_built_using)
        set(tree "${CPACK_TOPLEVEL_DIRECTORY}/rebuilt")
        file(REMOVE_RECURSE "${tree}")
        execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${tree}"
            COMMAND_ERROR_IS_FATAL ANY)
        # A program that another machine's packages may depend on, as
        # Debian marks one: what it does is the same whatever its machine.
        # Description comes last: its text runs on over several lines.
        set(fields "Multi-Arch: foreign\n")
        if(built_using)
            string(APPEND fields "Built-Using: ${built_using}\n")
        endif()
        if(static_built_using)
            string(APPEND fields "Static-Built-Using: ${static_built_using}\n")
        endif()
        file(READ "${tree}/DEBIAN/control" control)
        string(REPLACE "\nDescription: " "\n${fields}Description: " control "${control}")
        file(WRITE "${tree}/DEBIAN/control" "${control}")
        # One compressor thread: xz splits its output by thread.
        execute_process(COMMAND dpkg-deb --root-owner-group --threads-max=1 --build "${tree}" "${package}"
            OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

        # The debug symbols package, as debhelper makes one.
        set(debug "${CPACK_TOPLEVEL_DIRECTORY}/dbgsym")
        file(REMOVE_RECURSE "${debug}")
        hi_there_debug_file("${tree}/usr/bin/hi-there" "${debug}" usr/lib/debug id)
        file(GLOB_RECURSE debug_files RELATIVE "${debug}" "${debug}/usr/*")
        set(size 0)
        set(sums "")
        foreach(debug_file IN LISTS debug_files)
            file(SIZE "${debug}/${debug_file}" bytes)
            math(EXPR size "${size} + (${bytes} + 1023) / 1024")
            file(MD5 "${debug}/${debug_file}" sum)
            string(APPEND sums "${sum}  ${debug_file}\n")
        endforeach()
        # Its documentation is the package's, as debhelper links it.
        file(MAKE_DIRECTORY "${debug}/usr/share/doc")
        file(CREATE_LINK "${CPACK_PACKAGE_NAME}" "${debug}/usr/share/doc/${CPACK_PACKAGE_NAME}-dbgsym"
            SYMBOLIC)
        set(version "${CPACK_DEBIAN_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
        set(architecture "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
        file(MAKE_DIRECTORY "${debug}/DEBIAN")
        file(WRITE "${debug}/DEBIAN/control" "Package: ${CPACK_PACKAGE_NAME}-dbgsym
Source: ${CPACK_PACKAGE_NAME}
Version: ${version}
Auto-Built-Package: debug-symbols
Architecture: ${architecture}
Maintainer: ${CPACK_DEBIAN_PACKAGE_MAINTAINER}
Installed-Size: ${size}
Depends: ${CPACK_PACKAGE_NAME} (= ${version})
Section: debug
Priority: optional
Description: debug symbols for ${CPACK_PACKAGE_NAME}
Build-Ids: ${id}
")
        file(WRITE "${debug}/DEBIAN/md5sums" "${sums}")
        execute_process(
            COMMAND find "${debug}" -type d -exec chmod 0755 {} +
            COMMAND_ERROR_IS_FATAL ANY)
        execute_process(
            COMMAND find "${debug}" -exec touch --no-dereference --date "@$ENV{SOURCE_DATE_EPOCH}" {} +
            COMMAND_ERROR_IS_FATAL ANY)
        # Where CPack puts the packages once this script is done.
        execute_process(COMMAND dpkg-deb --root-owner-group --threads-max=1 --build "${debug}"
            "${CPACK_PACKAGE_DIRECTORY}/${CPACK_HI_THERE_DBGSYM_FILE}"
            OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
        file(REMOVE_RECURSE "${tree}" "${debug}")
    endif()
endforeach()
