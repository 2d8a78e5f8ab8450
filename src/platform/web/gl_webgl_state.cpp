// The GL calls WebGL has as they are (clear, viewport, depth test, face
// culling), passed to Emscripten's WebGL bindings under their other names,
// so that they are logged with the rest.
#include "platform/web/gl_call_log.h"

#include <GLES2/gl2.h>
#include <webgl/webgl1.h>

void glClear(GLbitfield mask)
{
    logGlCall("glClear", {mask});
    emscripten_glClear(mask);
}

void glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    logGlFloatCall("glClearColor", {red, green, blue, alpha});
    emscripten_glClearColor(red, green, blue, alpha);
}

void glEnable(GLenum cap)
{
    logGlCall("glEnable", {cap});
    emscripten_glEnable(cap);
}

void glDepthFunc(GLenum func)
{
    logGlCall("glDepthFunc", {func});
    emscripten_glDepthFunc(func);
}

void glCullFace(GLenum mode)
{
    logGlCall("glCullFace", {mode});
    emscripten_glCullFace(mode);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    logGlCall("glViewport", {x, y, width, height});
    emscripten_glViewport(x, y, width, height);
}
