# The Windows packages, made by `cpack` in the Windows build tree
# (build/windows): a zip of the program's folder, and an installer made with
# NSIS's makensis, which Debian packages (nsis) and which runs on Linux. Both
# hold the program, the README and the copyright text, side by side at the
# top of the folder. The installer puts the folder under Program Files, adds
# a Start-menu entry and registers its uninstaller in Add/Remove Programs;
# the program's file carries its own icon (src/platform/windows/vellacor.rc.in).

# The folder: the program beside its README and copyright text, named so
# that Windows opens them as text.
install(TARGETS vellacor RUNTIME DESTINATION .)
install(FILES README.md DESTINATION . RENAME README.txt)
configure_file(packaging/copyright.in copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION . RENAME COPYRIGHT.txt)

set(CPACK_PACKAGE_NAME vellacor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${VELLACOR_DEVELOPER_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR ZIP NSIS)
# Before each package: the time it carries, and that of the stripped program
# in it (packaging/source-date.cmake); and the zip unpacks into one folder,
# vellacor-<version>-win64 (for the zip alone: NSIS's generator refuses the
# setting).
set(CPACK_VELLACOR_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackWindows.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "include(\"${CMAKE_CURRENT_SOURCE_DIR}/packaging/source-date.cmake\")\n")
file(APPEND ${CPACK_PROJECT_CONFIG_FILE} [[
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
]])
# After it: the zip's members sorted, and their times and owners made the
# same for every build (packaging/normalize-zip.cmake).
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/normalize-zip.cmake)

# The installer: folder, Start-menu folder and registry key named Vellacor,
# without the version, so that a newer version replaces an older one in
# place (after uninstalling it, which the installer offers, and does
# unasked when silent).
set(CPACK_PACKAGE_INSTALL_DIRECTORY Vellacor)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Vellacor)
set(CPACK_NSIS_PACKAGE_NAME Vellacor)
set(CPACK_NSIS_DISPLAY_NAME Vellacor)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# The Start-menu entry "Vellacor", beside the uninstaller's entry that CPack
# always adds, made here rather than from CPACK_PACKAGE_EXECUTABLES, whose
# entries point into a subfolder of the installation. The uninstaller
# deletes it from the Start-menu folder it finds in the registry
# ($MUI_TEMP), and again from the one the installer recorded.
set(CPACK_NSIS_CREATE_ICONS_EXTRA
  "CreateShortCut \"$SMPROGRAMS\\$STARTMENU_FOLDER\\Vellacor.lnk\" \"$INSTDIR\\vellacor.exe\"")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete \"$SMPROGRAMS\\$MUI_TEMP\\Vellacor.lnk\"")
# The installer's, the uninstaller's and Add/Remove Programs' icon is the
# program's own.
set(CPACK_NSIS_MUI_ICON ${VELLACOR_WINDOWS_ICON})
set(CPACK_NSIS_MUI_UNIICON ${VELLACOR_WINDOWS_ICON})
set(CPACK_NSIS_INSTALLED_ICON_NAME vellacor.exe)
set(CPACK_NSIS_URL_INFO_ABOUT "${VELLACOR_HOMEPAGE}")
set(CPACK_NSIS_CONTACT "${VELLACOR_CONTACT}")
# The copyright text is the installer's licence page.
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_BINARY_DIR}/copyright)
# Written to CPack's settings as they are here, backslashes and quotes and
# all, for NSIS to read.
set(CPACK_VERBATIM_VARIABLES ON)
# A 64-bit installer, as the program is: it needs no 32-bit layer and writes
# the 64-bit view of the registry. The files' times are not stored in it
# (SetDateSave off: they are installed with the time of the install), so
# that it is the same from one build to the next; makensis adds the files
# in name order and no time of its own. CPack's uninstaller removes its
# settings' key under the vendor's but leaves the vendor's own key: once the
# uninstall is done, that goes too when nothing else is in it.
set(CPACK_NSIS_DEFINES "Unicode true
Target amd64-unicode
SetDateSave off
Function un.onUninstSuccess
  DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"
FunctionEnd")

include(CPack)
