# Run by CPack on its staging tree, before it packs it, so that what Debian
# expects of a package is there without being part of `cmake --install`.

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")

# Manual pages are gzipped, with no file name or time stamp inside.
file(GLOB_RECURSE pages "${root}/share/man/man[1-9]/*.[1-9]")
foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9 --no-name --force "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CPACK_HI_THERE_SOURCE_DIR}/packaging/copyright" "${doc}/copyright")
if(CPACK_GENERATOR STREQUAL "DEB")
    configure_file("${CPACK_HI_THERE_SOURCE_DIR}/packaging/changelog.Debian.in"
        "${doc}/changelog.Debian" @ONLY)
    execute_process(COMMAND gzip -9 --no-name --force "${doc}/changelog.Debian"
        COMMAND_ERROR_IS_FATAL ANY)
endif()
file(CHMOD_RECURSE "${doc}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
