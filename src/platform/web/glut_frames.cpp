// glutSwapBuffers in the browser. The page shows what was drawn once the
// callback returns, so there is nothing to swap; the page is told that a
// frame is complete, which its watchers (and the end-to-end tests) wait for.
#include "platform/web/gl_call_log.h"

#include <GL/glut.h>

#include <emscripten.h>

void glutSwapBuffers()
{
    logGlCall("glutSwapBuffers");
    EM_ASM(vellacorPage.frameDrawn());
}
