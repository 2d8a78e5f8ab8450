# The browser program: GL and GLU on WebGL 2, the frame marker of GLUT's
# swap, and one HTML file that holds the page, its script and the module.
set(VELLACOR_WEB_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VELLACOR_PLATFORM_PROGRAM_SOURCES
  src/platform/web/gl_matrices.cpp
  src/platform/web/glu_perspective.cpp
  src/platform/web/gl_fixed_state.cpp
  src/platform/web/gl_lists.cpp
  src/platform/web/recorded_mesh.cpp
  src/platform/web/webgl_mesh.cpp
  src/platform/web/glut_frames.cpp
)
# Our code catches std::bad_alloc where a grid is refused: exceptions are
# compiled in, and thrown by the library only.
add_compile_options(-fexceptions)
set(VELLACOR_PLATFORM_LINK_OPTIONS
  -fexceptions
  # WebGL 2: primitive restart, 32-bit indices, derivatives in shaders.
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  # The heap grows up to 2 GiB: Emscripten 3.1.6 draws nothing from GL data
  # above 2 GiB. malloc returns null where the heap cannot grow, which the
  # memory guard's refusal and the grids' nothrow allocations handle.
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB -sABORTING_MALLOC=0
  # Escape ends the program as exit(0) does on the desktop, with its status.
  -sEXIT_RUNTIME=1
  # One file: the module inside the page, which opens from a file as well.
  -sSINGLE_FILE=1 -sMINIFY_HTML=0
  --shell-file ${VELLACOR_WEB_DIR}/page.html
  --pre-js ${VELLACOR_WEB_DIR}/page.js
)
set(VELLACOR_PLATFORM_LINK_DEPENDS ${VELLACOR_WEB_DIR}/page.html ${VELLACOR_WEB_DIR}/page.js)
set(VELLACOR_PLATFORM_PROGRAM_SUFFIX .html)
