// glPolygonMode, glShadeModel and glHint: fixed-function state that WebGL
// has not. Polygon mode is kept for the lists' drawing; smooth shading is
// what the shader's interpolation does always, and WebGL interpolates with
// perspective always, so those two are accepted and need nothing.
#include "platform/web/gl_call_log.h"
#include "platform/web/gl_polygon_mode.h"

#include <GL/gl.h>

namespace {

FacesAsLines polygonLines;

} // namespace

FacesAsLines facesAsLines()
{
    return polygonLines;
}

void glPolygonMode(GLenum face, GLenum mode)
{
    logGlCall("glPolygonMode", {face, mode});
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) {
        polygonLines.front = mode == GL_LINE;
    }
    if (face == GL_BACK || face == GL_FRONT_AND_BACK) {
        polygonLines.back = mode == GL_LINE;
    }
}

void glShadeModel(GLenum mode)
{
    logGlCall("glShadeModel", {mode});
}

void glHint(GLenum target, GLenum mode)
{
    logGlCall("glHint", {target, mode});
}
