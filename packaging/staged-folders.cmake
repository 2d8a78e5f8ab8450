# Run by cpack between its staging install and the making of the Debian
# package (CPACK_PRE_BUILD_SCRIPTS, packaging/deb.cmake): the folders that
# the install made have the builder's umask, and the package would carry it.
# They are rwxr-xr-x, as Debian's policy has them, whoever builds it.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
