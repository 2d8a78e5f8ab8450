# Windows' side of the platform door. Core: what the tests link too (grid
# pages from VirtualAlloc, the arithmetic of its memory figures). System:
# the one reader of the system's real figures and the process's settings,
# which the program links and the tests replace.
set(VELLACOR_PLATFORM_CORE_SOURCES
  src/platform/windows/grid_pages.cpp
  src/platform/windows/memory_report.cpp
)
set(VELLACOR_PLATFORM_SYSTEM_SOURCES
  src/platform/windows/system_figures.cpp
  src/platform/windows/process.cpp
)
# The program's icon and version, compiled by windres into the program's file.
enable_language(RC)
set(VELLACOR_WINDOWS_ICON ${CMAKE_CURRENT_SOURCE_DIR}/share/icons/org.vellacor.vellacor.ico)
configure_file(src/platform/windows/vellacor.rc.in vellacor.rc @ONLY)
set(VELLACOR_PLATFORM_PROGRAM_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/vellacor.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/vellacor.rc PROPERTIES OBJECT_DEPENDS ${VELLACOR_WINDOWS_ICON})

# Windows' own hardening of a program: a relocatable image (ASLR, with
# high-entropy addresses) and data pages that cannot be executed. The
# linker would also stamp the time of the link into the image's header:
# left at 0, so that a build gives the same file whenever it is made.
set(VELLACOR_PLATFORM_LINK_OPTIONS LINKER:--dynamicbase LINKER:--nxcompat LINKER:--high-entropy-va
  LINKER:--no-insert-timestamp)

# The libraries' headers (Highway's, freeglut's) are in the prefix of
# scripts/windows/build-deps.sh, wherever that is: __FILE__ in them names
# it windows-deps/..., as the checkout's own files are named from it.
if(VELLACOR_WINDOWS_DEPS)
  add_compile_options(-ffile-prefix-map=${VELLACOR_WINDOWS_DEPS}=windows-deps)
endif()

# freeglut is linked statically: its header declares its functions as
# imported from a DLL unless FREEGLUT_STATIC is defined wherever it is
# included, and the library needs the system's timer and drawing calls.
add_compile_definitions(FREEGLUT_STATIC)
set_property(TARGET GLUT::GLUT APPEND PROPERTY INTERFACE_LINK_LIBRARIES winmm gdi32)
