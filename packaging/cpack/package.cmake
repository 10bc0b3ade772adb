# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Packages made by `cpack` from a build: a tarball of the installed tree,
# with its debug tarball; and by `cpack --config CPackSourceConfig.cmake`
# (the package_source target) the release tarball of the source. The
# Debian packages are debian/'s, made by dpkg-buildpackage; their names
# are set here too, and build/legal-documents.cmake, which writes the
# tarball's legal documents.

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME hi-there)
set(CPACK_PACKAGE_VENDOR "hi-there developers")
set(CPACK_STRIP_FILES ON)
# Package names say which machine they are for: the processor for the
# tarball, as uname -m calls it, and Debian's name for the .deb, from the
# machine table.
set(CPACK_SYSTEM_NAME "linux-${CMAKE_SYSTEM_PROCESSOR}")
set(HI_THERE_DEBIAN_ARCH "${HI_THERE_MACHINE_DEBIAN}")
# Where whoever distributes these packages publishes them and the source
# offered beside them; the SBOM's download location and the notice say it.
set(HI_THERE_HOMEPAGE "" CACHE STRING
    "Where the packages and their corresponding source are published (a URL); empty for none")
# The project's home page: the SBOM's document namespace is under it. Empty,
# the default, puts the namespace under the base that SPDX gives documents
# of creators without a web site of their own, https://spdx.org/spdxdocs.
set(HI_THERE_PROJECT_HOMEPAGE "${HI_THERE_HOMEPAGE}" CACHE STRING
    "The project's home page (a URL), under which the SBOM's namespace is; empty for SPDX's default")
# Who answers for the packages (cmake/contact.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/contact.cmake)
hi_there_maintainer("${PROJECT_SOURCE_DIR}" maintainer)
set(HI_THERE_CONTACT "${maintainer}" CACHE STRING
    "Who answers for the packages, as NAME <ADDRESS>; by default debian/control's Maintainer")
option(HI_THERE_RELEASE "A build whose packages are published: its contact must reach someone" OFF)
hi_there_check_contact("${HI_THERE_CONTACT}" "${maintainer}" "${HI_THERE_RELEASE}")
set(CPACK_HI_THERE_BINARY_DIR "${PROJECT_BINARY_DIR}")
set(CPACK_SET_DESTDIR OFF)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack/project-config.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/cpack/stage-package-files.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/cpack/finish-packages.cmake)
# The tools that split the debug information off the program, for its
# machine.
set(CPACK_HI_THERE_OBJCOPY "${CMAKE_OBJCOPY}")
set(CPACK_HI_THERE_READELF "${CMAKE_READELF}")
set(CPACK_HI_THERE_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
# The release's time stamp for the tarballs' files, as dpkg-buildpackage
# takes it from debian/changelog for the .debs.
set(CPACK_HI_THERE_RELEASE_EPOCH "${HI_THERE_RELEASE_EPOCH}")

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}")

# The packages' file names, once: dpkg-buildpackage's for the .debs,
# CPack's own for the tarballs, the debug tarball's beside them. The
# build's facts pass them on to the checks.
set(CPACK_HI_THERE_DEB_FILE "${CPACK_PACKAGE_NAME}_${HI_THERE_PACKAGE_VERSION}_${HI_THERE_DEBIAN_ARCH}.deb")
set(CPACK_HI_THERE_DBGSYM_FILE "${CPACK_PACKAGE_NAME}-dbgsym_${HI_THERE_PACKAGE_VERSION}_${HI_THERE_DEBIAN_ARCH}.deb")
set(CPACK_HI_THERE_TARBALL_FILE "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}.tar.gz")
set(CPACK_HI_THERE_DEBUG_TARBALL_FILE "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}-debug.tar.gz")
set(CPACK_HI_THERE_SOURCE_TARBALL_FILE "${CPACK_SOURCE_PACKAGE_FILE_NAME}.tar.gz")


# Writes the tarball's legal documents, with this build's settings, from
# the tarball's staging:
#   cmake -DDOC_DIR=DIR -DPROGRAM=FILE -DTEXTS=LICENSES -P build/legal-documents.cmake
# legal-documents.py takes the rest from the build's facts; debian/rules
# runs it itself.
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/legal-documents.cmake" @ONLY CONTENT [[
# Written by configure: see packaging/cpack/package.cmake.
cmake_minimum_required(VERSION 3.25)
set(hi_there_python "@HI_THERE_PYTHON@")
set(hi_there_source_dir "@PROJECT_SOURCE_DIR@")
set(hi_there_binary_dir "@PROJECT_BINARY_DIR@")
set(hi_there_linked_static "@HI_THERE_LINKED_STATIC@")
include("${hi_there_source_dir}/packaging/legal-documents.cmake")
if(DEFINED DOC_DIR)
    if(NOT DEFINED TEXTS)
        set(TEXTS common)
    endif()
    hi_there_package_docs("${DOC_DIR}" "${PROGRAM}" "${TEXTS}")
endif()
]])

include(CPack)
