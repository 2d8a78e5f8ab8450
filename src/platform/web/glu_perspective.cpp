// gluPerspective as GLU computes it: the matrix in double, handed to GL,
// which rounds it to float and multiplies the current matrix with it.
#include "platform/web/gl_matrices.h"

#include <GL/glu.h>

#include <cmath>

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    const double radians = fovy / 2 * M_PI / 180;
    const double deltaZ = zFar - zNear;
    const double sine = std::sin(radians);
    if (deltaZ == 0 || sine == 0 || aspect == 0) {
        return;
    }
    const double cotangent = std::cos(radians) / sine;
    Matrix4 perspective{};
    perspective[0] = static_cast<float>(cotangent / aspect);
    perspective[5] = static_cast<float>(cotangent);
    perspective[10] = static_cast<float>(-(zFar + zNear) / deltaZ);
    perspective[11] = -1.0f;
    perspective[14] = static_cast<float>(-2 * zNear * zFar / deltaZ);
    multiplyCurrentMatrix(perspective);
}
