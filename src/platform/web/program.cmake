# The browser program: GL and GLU on WebGL 2, the frame marker of GLUT's
# swap, and one HTML file that holds the page, its script and the module.
set(VELLACOR_WEB_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VELLACOR_PLATFORM_PROGRAM_SOURCES
  src/platform/web/gl_call_log.cpp
  src/platform/web/gl_call_log_page.cpp
  src/platform/web/gl_matrices.cpp
  src/platform/web/glu_perspective.cpp
  src/platform/web/gl_fixed_state.cpp
  src/platform/web/gl_webgl_state.cpp
  src/platform/web/gl_lists.cpp
  src/platform/web/recorded_mesh.cpp
  src/platform/web/webgl_mesh.cpp
  src/platform/web/glut_frames.cpp
)
set(VELLACOR_PLATFORM_LINK_OPTIONS
  # WebGL 2: primitive restart, 32-bit indices, derivatives in shaders.
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  # Escape ends the program as exit(0) does on the desktop, with its status.
  -sEXIT_RUNTIME=1
  # One file: the module inside the page, which opens from a file as well.
  -sSINGLE_FILE=1 -sMINIFY_HTML=0
  --shell-file ${VELLACOR_WEB_DIR}/page.html
  --pre-js ${VELLACOR_WEB_DIR}/page.js
)
set(VELLACOR_PLATFORM_LINK_DEPENDS ${VELLACOR_WEB_DIR}/page.html ${VELLACOR_WEB_DIR}/page.js)
set(VELLACOR_PLATFORM_PROGRAM_SUFFIX .html)
