// gluPerspective as GLU computes it: the matrix in double, handed to GL as
// glMultMatrixd, which rounds it to float and multiplies the current matrix
// with it.
#include "platform/web/gl_call_log.h"
#include "platform/web/gl_matrices.h"

#include <GL/glu.h>

#include <cmath>
#include <cstddef>

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    const double radians = fovy / 2 * M_PI / 180;
    const double deltaZ = zFar - zNear;
    const double sine = std::sin(radians);
    if (deltaZ == 0 || sine == 0 || aspect == 0) {
        return;
    }
    const double cotangent = std::cos(radians) / sine;
    double perspective[16] = {};
    perspective[0] = cotangent / aspect;
    perspective[5] = cotangent;
    perspective[10] = -(zFar + zNear) / deltaZ;
    perspective[11] = -1;
    perspective[14] = -2 * zNear * zFar / deltaZ;
    logGlDoubleCall("glMultMatrixd", perspective, 16);
    Matrix4 rounded{};
    for (std::size_t i = 0; i < rounded.size(); ++i) {
        rounded[i] = static_cast<float>(perspective[i]);
    }
    multiplyCurrentMatrix(rounded);
}
