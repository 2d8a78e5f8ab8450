// The stand-in's start-up entry points in the browser: GLUT's own names, as
// on Linux.
#include "gl_stand_in_start.h"

#include <GL/glut.h>

void glutInit(int* argc, char** argv)
{
    recordGlutInit(argc, argv, nullptr);
}

int glutCreateWindow(const char* title)
{
    return recordCreateWindow(title, nullptr);
}
