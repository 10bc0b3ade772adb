# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Packages made by `cpack` from a build: a Debian package and a tarball of
# the installed tree; and by `cpack --config CPackSourceConfig.cmake` (the
# package_source target) the release tarball of the source.

set(HI_THERE_MAINTAINER "hi-there developers <hi-there@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME hi-there)
set(CPACK_PACKAGE_VENDOR "hi-there developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write the lines ${HI_THERE_OUTPUT_AND}")
set(CPACK_PACKAGE_CONTACT "${HI_THERE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
# Package names say which machine they are for: the processor for the
# tarball, as uname -m calls it, and Debian's name for the .deb.
set(CPACK_SYSTEM_NAME "linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_HI_THERE_PROCESSOR "${CMAKE_SYSTEM_PROCESSOR}")
# Debian's name for the machine, from the machine table: CPack would
# otherwise label the packages with the build machine's architecture.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${HI_THERE_MACHINE_DEBIAN}")
# Where whoever distributes these packages publishes them and the source
# offered beside them; the SBOM's download location and the notice say it.
set(HI_THERE_HOMEPAGE "" CACHE STRING
    "Where the packages and their corresponding source are published (a URL); empty for none")
set(CPACK_HI_THERE_HOMEPAGE "${HI_THERE_HOMEPAGE}")
# The project's home page: the SBOM's document namespace is under it. Empty,
# the default, puts the namespace under the base that SPDX gives documents
# of creators without a web site of their own, https://spdx.org/spdxdocs.
set(HI_THERE_PROJECT_HOMEPAGE "${HI_THERE_HOMEPAGE}" CACHE STRING
    "The project's home page (a URL), under which the SBOM's namespace is; empty for SPDX's default")
set(CPACK_HI_THERE_PROJECT_HOMEPAGE "${HI_THERE_PROJECT_HOMEPAGE}")
set(CPACK_HI_THERE_PYTHON "${HI_THERE_PYTHON}")
set(CPACK_HI_THERE_BINARY_DIR "${PROJECT_BINARY_DIR}")
set(CPACK_HI_THERE_LINKED_STATIC "${HI_THERE_LINKED_STATIC}")
# The tools that split the debug information off the program, for its
# machine.
set(CPACK_HI_THERE_OBJCOPY "${CMAKE_OBJCOPY}")
set(CPACK_HI_THERE_READELF "${CMAKE_READELF}")
set(CPACK_SET_DESTDIR OFF)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack/project-config.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/cpack/stage-package-files.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/cpack/finish-packages.cmake)
set(CPACK_HI_THERE_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
# The release date as a time stamp for the packages' files, and in the form
# Debian's changelog wants.
execute_process(COMMAND date --utc --date "${HI_THERE_RELEASE_DATE} ${HI_THERE_RELEASE_TIME}" +%s
    OUTPUT_VARIABLE CPACK_HI_THERE_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date --utc --rfc-email --date "${HI_THERE_RELEASE_DATE} ${HI_THERE_RELEASE_TIME}"
    OUTPUT_VARIABLE CPACK_HI_THERE_RELEASE_DATE_RFC OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HI_THERE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# A static program needs no shared library, so only a dynamic one is asked.
if(HI_THERE_LINKED_STATIC)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_DEBIAN_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION "hi-there writes ${HI_THERE_OUTPUT_COUNT} lines to standard output, ${HI_THERE_OUTPUT_THEN},
each handed to the system as soon as it is complete, and exits with status 0,
or with status 1 and a diagnostic when the output cannot be written.")

# The packages' file names, once: CPack's own for the .deb and the
# tarballs, the debug companions' beside them. The build's facts pass them
# on to the checks.
set(CPACK_HI_THERE_DEB_FILE
    "${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb")
set(CPACK_HI_THERE_DBGSYM_FILE
    "${CPACK_PACKAGE_NAME}-dbgsym_${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb")
set(CPACK_HI_THERE_TARBALL_FILE "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}.tar.gz")
set(CPACK_HI_THERE_DEBUG_TARBALL_FILE "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}-debug.tar.gz")
set(CPACK_HI_THERE_SOURCE_TARBALL_FILE "${CPACK_SOURCE_PACKAGE_FILE_NAME}.tar.gz")

include(CPack)
