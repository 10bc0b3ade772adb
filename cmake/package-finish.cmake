# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Run by CPack once it has made the packages, to take out of them what
# depends on the machine and the builder rather than on the commit:
# - CPack lists a tarball's files in the order the file system hands them
#   out, which differs between file systems, so each tarball is packed again
#   in name order, with owner, modes and time stamps fixed;
# - CPack gives a Debian package's members the modes that the builder's
#   umask gave its own files, so they are set to 0644 in the package. Perl is
#   there wherever Debian packages are built: dpkg-shlibdeps needs it.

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
        # An ar member's header is 60 bytes, its mode 8 of them at offset 40
        # and its size 10 at offset 48; its data is padded to an even length.
        execute_process(COMMAND perl -e [[
            open(my $f, '+<:raw', $ARGV[0]) or die "$ARGV[0]: $!\n";
            my ($magic, $header);
            read($f, $magic, 8) == 8 && $magic eq "!<arch>\n" or die "$ARGV[0]: not an ar archive\n";
            while (read($f, $header, 60) == 60) {
                my $size = substr($header, 48, 10) + 0;
                seek($f, -20, 1);
                print $f sprintf('%-8s', '100644');
                seek($f, 12 + $size + $size % 2, 1);
            }
            close($f) or die "$ARGV[0]: $!\n";
        ]] "${package}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
