# The one place for the addresses the package and its metadata give: the
# home page (the Debian package's Homepage, the AppStream home page and the
# screenshots under it) and the contact (the package's Maintainer, the
# copyright file's Upstream-Contact and the changelog's signature).
#
# The defaults lie under .example, a name reserved never to be anyone's
# (RFC 2606): until the project publishes a site, the metadata points at no
# stranger's. A packager gives their own:
#   cmake -DVELLACOR_HOMEPAGE=https://... -DVELLACOR_CONTACT="Name <address>" ...
set(VELLACOR_HOMEPAGE "https://vellacor.example" CACHE STRING
  "Home page of the project, without a trailing slash; its docs/images/ holds the screenshots")
set(VELLACOR_CONTACT "Vellacor maintainers <maintainers@users.noreply.c-seed-09ee607b.example>" CACHE STRING
  "Name and e-mail address of whoever answers for the package")
set(VELLACOR_DEVELOPER_NAME "The Vellacor developers")

# AppStream 1.0 (Debian 13) names the developer in <developer>, which 0.16
# (Debian 12) does not know; 1.0 still reads 0.16's <developer_name>, but
# calls it deprecated. The data takes the form of the AppStream tools
# installed, the newer one where there are none.
find_program(VELLACOR_APPSTREAMCLI appstreamcli)
set(VELLACOR_APPSTREAM_VERSION "")
if(VELLACOR_APPSTREAMCLI)
  execute_process(COMMAND ${VELLACOR_APPSTREAMCLI} --version
    OUTPUT_VARIABLE appstream_said ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX MATCH "[0-9]+(\\.[0-9]+)*" VELLACOR_APPSTREAM_VERSION "${appstream_said}")
endif()
if(VELLACOR_APPSTREAM_VERSION AND VELLACOR_APPSTREAM_VERSION VERSION_LESS 1.0)
  set(VELLACOR_APPSTREAM_DEVELOPER "  <developer_name>${VELLACOR_DEVELOPER_NAME}</developer_name>")
else()
  set(VELLACOR_APPSTREAM_DEVELOPER "  <developer id=\"org.vellacor\">\n    <name>${VELLACOR_DEVELOPER_NAME}</name>\n  </developer>")
endif()
