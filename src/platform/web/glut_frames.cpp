// glutSwapBuffers in the browser. The page shows what was drawn once the
// callback returns, so there is nothing to swap; the page is told that a
// frame is complete, which its watchers (and the end-to-end tests) wait for.
#include <GL/glut.h>

#include <emscripten.h>

void glutSwapBuffers()
{
    EM_ASM(vellacorPage.frameDrawn());
}
