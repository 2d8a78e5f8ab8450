// The stand-in's start-up entry points on Linux: freeglut's own names.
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
