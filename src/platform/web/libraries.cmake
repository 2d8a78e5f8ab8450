# GL, GLU and GLUT in the browser: Emscripten's GLUT is part of its
# JavaScript library, always there, and GL and GLU are the program's own
# sources of src/platform/web/ on WebGL (program.cmake). The targets the
# program links stand for them, empty.
foreach(library OpenGL::GL OpenGL::GLU GLUT::GLUT)
  add_library(${library} INTERFACE IMPORTED)
endforeach()
set(OPENGL_INCLUDE_DIR "")
set(GLUT_INCLUDE_DIR "")
