// The stand-in's Windows side. freeglut's header turns glutInit and
// glutCreateWindow into calls of these two entry points, which hand the
// toolkit the program's own exit function: a toolkit in another module
// would otherwise end the program through a C runtime of its own.
//
// The GL header declares GL's entry points as imported from opengl32.dll,
// so the code under test calls each through a pointer named __imp_ and the
// entry point's name, which the import library would give. Here each points
// to the stand-in's own definition; the stand-in is built with _GDI32_, as
// the system's GL and GDI are, so that it declares and defines those entry
// points as its own.
#include "gl_stand_in_start.h"

#include <GL/gl.h>
#include <GL/glut.h>

void __glutInitWithExit(int* argc, char** argv, void (*exitFunction)(int))
{
    recordGlutInit(argc, argv, reinterpret_cast<const void*>(exitFunction));
}

int __glutCreateWindowWithExit(const char* title, void (*exitFunction)(int))
{
    return recordCreateWindow(title, reinterpret_cast<const void*>(exitFunction));
}

#define IMPORTED(name) decltype(&name) __imp_##name = name;

extern "C" {
IMPORTED(glBegin)
IMPORTED(glEnd)
IMPORTED(glColor3f)
IMPORTED(glVertex3f)
IMPORTED(glClear)
IMPORTED(glLoadIdentity)
IMPORTED(glRotatef)
IMPORTED(glTranslatef)
IMPORTED(glScalef)
IMPORTED(glDeleteLists)
IMPORTED(glNewList)
IMPORTED(glEndList)
IMPORTED(glCallList)
IMPORTED(glViewport)
IMPORTED(glMatrixMode)
IMPORTED(glPolygonMode)
IMPORTED(glClearColor)
IMPORTED(glEnable)
IMPORTED(glDepthFunc)
IMPORTED(glShadeModel)
IMPORTED(glCullFace)
IMPORTED(glHint)
}
