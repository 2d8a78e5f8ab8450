# The browser's side of the platform door (WebAssembly, built with
# Emscripten). Core: grid memory from the heap. System: the heap's figures
# and the process's (empty) settings. Program: GL, GLU and the mended GLUT
# on WebGL, and the page the program runs in.
set(VELLACOR_PLATFORM_CORE_SOURCES
  src/platform/web/grid_pages.cpp
)
set(VELLACOR_PLATFORM_SYSTEM_SOURCES
  src/platform/web/system_figures.cpp
  src/platform/web/process.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/program.cmake)
