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

# Our code catches std::bad_alloc where a grid is refused: exceptions are
# compiled into every program of the build, and thrown by the library only.
# Every program's heap grows up to 2 GiB (Emscripten 3.1.6 draws nothing
# from GL data above 2 GiB), and malloc returns null where it cannot grow,
# which the memory guard's refusal and the grids' nothrow allocations handle.
add_compile_options(-fexceptions)
add_compile_options("SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/../../../cmake/libcxx-bit-cast.h")
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB -sABORTING_MALLOC=0)
# The tests run under node, which cannot fetch the module from a file:
# compiled at once, and their exit status handed to node.
set(VELLACOR_WEB_NODE_PROGRAM "$<NOT:$<STREQUAL:$<TARGET_PROPERTY:NAME>,vellacor>>")
add_link_options("$<${VELLACOR_WEB_NODE_PROGRAM}:-sWASM_ASYNC_COMPILATION=0>"
  "$<${VELLACOR_WEB_NODE_PROGRAM}:-sEXIT_RUNTIME=1>")

include(${CMAKE_CURRENT_LIST_DIR}/program.cmake)
