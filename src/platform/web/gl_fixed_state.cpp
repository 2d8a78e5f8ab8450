// glPolygonMode, glShadeModel and glHint: fixed-function state that WebGL
// has not. Polygon mode is kept for the lists' drawing; smooth shading is
// what the shader's interpolation does always, and WebGL interpolates with
// perspective always, so those two are accepted and need nothing.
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
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) {
        polygonLines.front = mode == GL_LINE;
    }
    if (face == GL_BACK || face == GL_FRONT_AND_BACK) {
        polygonLines.back = mode == GL_LINE;
    }
}

void glShadeModel(GLenum)
{
}

void glHint(GLenum, GLenum)
{
}
