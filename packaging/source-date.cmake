# Read by cpack, through the build tree's CPack project config file, before
# it makes a package: the time that the archives' members and headers, and a
# stripped Windows program's header, carry. SOURCE_DATE_EPOCH when it is
# set; otherwise the last commit's time, so that a commit gives the same
# packages whenever and wherever they are made. Outside a Git checkout, with
# SOURCE_DATE_EPOCH unset, the packages carry the time cpack started: one
# time for all the packages of the run, so that the zip and the installer
# still hold the same stripped program.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git log -1 --format=%ct
    WORKING_DIRECTORY "${CPACK_VELLACOR_SOURCE_DIR}"
    OUTPUT_VARIABLE vellacor_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE vellacor_git_status ERROR_QUIET)
  if(vellacor_git_status EQUAL 0 AND vellacor_commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${vellacor_commit_time})
  else()
    string(TIMESTAMP vellacor_now "%s" UTC)
    set(ENV{SOURCE_DATE_EPOCH} ${vellacor_now})
  endif()
endif()
