# Run by cpack once it has made the Windows packages, before it copies them
# out of its staging folder (CPACK_POST_BUILD_SCRIPTS, packaging/windows.cmake).
# CPack's ZIP generator adds the files in the order the file system lists
# them, with the builder's user and group ids, and writes the DOS times in
# the local time zone: strip-nondeterminism, Debian's normaliser of archives
# (the one debhelper runs), sorts the members by name and gives them the
# package's time (SOURCE_DATE_EPOCH, packaging/source-date.cmake), in UTC,
# owned by no one.
find_program(VELLACOR_STRIP_NONDETERMINISM strip-nondeterminism)
if(NOT VELLACOR_STRIP_NONDETERMINISM)
  message(FATAL_ERROR "strip-nondeterminism, which makes the zip the same from one build to the next, "
    "is not installed: apt-get install strip-nondeterminism")
endif()
set(vellacor_timestamp)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(vellacor_timestamp --timestamp $ENV{SOURCE_DATE_EPOCH})
endif()
foreach(vellacor_package IN LISTS CPACK_PACKAGE_FILES)
  if(vellacor_package MATCHES "\\.zip$")
    execute_process(COMMAND ${VELLACOR_STRIP_NONDETERMINISM} --type zip ${vellacor_timestamp} ${vellacor_package}
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
