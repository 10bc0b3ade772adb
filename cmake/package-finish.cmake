# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# These run inside cpack, whose own policy settings are old.
cmake_policy(VERSION 3.25)

# Run by CPack once it has made the packages:
# - CPack lists a tarball's files in the order the file system hands them
#   out, which differs between file systems, so each tarball is packed again
#   in name order, with owner, modes and time stamps fixed;
# - CPack has no Built-Using field for a .deb, so the .deb is made again by
#   dpkg-deb from what CPack put in it, with the field added from the list
#   of libraries linked into the program. dpkg-deb also gives the ar members
#   fixed modes and clamps every time stamp to SOURCE_DATE_EPOCH, which
#   CPack does not.

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.tar\\.gz$")
        set(unpacked "${CPACK_TOPLEVEL_DIRECTORY}/repacked")
        file(REMOVE_RECURSE "${unpacked}")
        file(MAKE_DIRECTORY "${unpacked}")
        execute_process(COMMAND tar -xzf "${package}" --touch -C "${unpacked}"
            COMMAND_ERROR_IS_FATAL ANY)
        file(GLOB tops RELATIVE "${unpacked}" "${unpacked}/*")
        execute_process(
            COMMAND tar --create --file=- --directory=${unpacked} --sort=name --format=gnu
                --owner=root:0 --group=root:0 --mode=u+rw,go=rX
                --mtime=@$ENV{SOURCE_DATE_EPOCH} -- ${tops}
            COMMAND gzip -9 --no-name
            OUTPUT_FILE "${package}"
            COMMAND_ERROR_IS_FATAL ANY)
        file(REMOVE_RECURSE "${unpacked}")
    elseif(package MATCHES "\\.deb$")
        include("${CPACK_HI_THERE_SOURCE_DIR}/cmake/package-docs.cmake")
        hi_there_read_embedded("${CPACK_HI_THERE_BINARY_DIR}/embedded-libraries.txt")
        hi_there_built_using(built_using)
        set(tree "${CPACK_TOPLEVEL_DIRECTORY}/rebuilt")
        file(REMOVE_RECURSE "${tree}")
        execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${tree}"
            COMMAND_ERROR_IS_FATAL ANY)
        if(built_using)
            # Description comes last: its text runs on over several lines.
            file(READ "${tree}/DEBIAN/control" control)
            string(REPLACE "\nDescription: " "\nBuilt-Using: ${built_using}\nDescription: "
                control "${control}")
            file(WRITE "${tree}/DEBIAN/control" "${control}")
        endif()
        # One compressor thread: xz splits its output by thread.
        execute_process(COMMAND dpkg-deb --root-owner-group --threads-max=1 --build "${tree}" "${package}"
            OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
        file(REMOVE_RECURSE "${tree}")
    endif()
endforeach()
