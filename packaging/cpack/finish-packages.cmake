# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# These run inside cpack, whose own policy settings are old.
cmake_policy(VERSION 3.25)

# Run by CPack once it has made the tarballs:
# - CPack lists a tarball's files in the order the file system hands them
#   out, which differs between file systems, so each tarball is packed again
#   in name order, with owner, modes and time stamps fixed;
# - beside the binary tarball goes its debug tarball, holding the debug
#   file that stage-package-files.cmake split off, which unpacks into the
#   same tree. It carries the program's notice and licence texts, as
#   copies.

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
            # Its debug file was split off when the tarball was staged.
            set(debug "${CPACK_TOPLEVEL_DIRECTORY}/debug")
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
    endif()
endforeach()
