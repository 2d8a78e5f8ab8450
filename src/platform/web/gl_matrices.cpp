// glMatrixMode, glLoadIdentity, glRotatef, glTranslatef and glScalef on
// float matrices, in the order of operations of Mesa's matrix code.
#include "platform/web/gl_matrices.h"
#include "platform/web/gl_call_log.h"

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr Matrix4 IDENTITY = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct FixedMatrices {
    Matrix4 modelView = IDENTITY;
    Matrix4 projection = IDENTITY;
    GLenum mode = GL_MODELVIEW;
};

FixedMatrices matrices;

Matrix4& currentMatrix()
{
    return matrices.mode == GL_PROJECTION ? matrices.projection : matrices.modelView;
}

// a times b, each element summed left to right in float.
Matrix4 product(const Matrix4& a, const Matrix4& b)
{
    Matrix4 result{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const float* bColumn = &b[static_cast<std::size_t>(column * 4)];
            result[static_cast<std::size_t>(column * 4 + row)] =
                a[static_cast<std::size_t>(row)] * bColumn[0] + a[static_cast<std::size_t>(4 + row)] * bColumn[1] +
                a[static_cast<std::size_t>(8 + row)] * bColumn[2] + a[static_cast<std::size_t>(12 + row)] * bColumn[3];
        }
    }
    return result;
}

// Element (row, column) of a column-major matrix.
float& at(Matrix4& m, int row, int column)
{
    return m[static_cast<std::size_t>(column * 4 + row)];
}

// A rotation about one coordinate axis: Mesa builds these without the
// general formula, so their entries are exactly the sine and cosine.
bool axisRotation(Matrix4& m, float s, float c, float x, float y, float z)
{
    int first = 0;
    int second = 0;
    float sign = 1.0f;
    if (x == 0.0f && y == 0.0f && z != 0.0f) {
        first = 0, second = 1, sign = z < 0.0f ? -1.0f : 1.0f;
    } else if (x == 0.0f && z == 0.0f && y != 0.0f) {
        first = 2, second = 0, sign = y < 0.0f ? -1.0f : 1.0f;
    } else if (y == 0.0f && z == 0.0f && x != 0.0f) {
        first = 1, second = 2, sign = x < 0.0f ? -1.0f : 1.0f;
    } else {
        return false;
    }
    at(m, first, first) = c;
    at(m, second, second) = c;
    at(m, first, second) = sign < 0.0f ? s : -s;
    at(m, second, first) = sign < 0.0f ? -s : s;
    return true;
}

void generalRotation(Matrix4& m, float s, float c, float x, float y, float z)
{
    const float magnitude = std::sqrt(x * x + y * y + z * z);
    if (magnitude <= 1.0e-4f) {
        m = IDENTITY;
        return;
    }
    x /= magnitude, y /= magnitude, z /= magnitude;
    const float oneC = 1.0f - c;
    at(m, 0, 0) = (oneC * (x * x)) + c;
    at(m, 0, 1) = (oneC * (x * y)) - (z * s);
    at(m, 0, 2) = (oneC * (z * x)) + (y * s);
    at(m, 1, 0) = (oneC * (x * y)) + (z * s);
    at(m, 1, 1) = (oneC * (y * y)) + c;
    at(m, 1, 2) = (oneC * (y * z)) - (x * s);
    at(m, 2, 0) = (oneC * (z * x)) - (y * s);
    at(m, 2, 1) = (oneC * (y * z)) + (x * s);
    at(m, 2, 2) = (oneC * (z * z)) + c;
}

} // namespace

void multiplyCurrentMatrix(const Matrix4& factor)
{
    Matrix4& current = currentMatrix();
    current = product(current, factor);
}

Matrix4 modelViewProjection()
{
    return product(matrices.projection, matrices.modelView);
}

void glMatrixMode(GLenum mode)
{
    logGlCall("glMatrixMode", {mode});
    matrices.mode = mode;
}

void glLoadIdentity()
{
    logGlCall("glLoadIdentity");
    currentMatrix() = IDENTITY;
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    logGlFloatCall("glRotatef", {angle, x, y, z});
    // The angle in radians is formed in double and rounded to float, whose
    // sine and cosine are taken in float, as Mesa does.
    const auto radians = static_cast<float>(angle * M_PI / 180.0);
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    Matrix4 rotation = IDENTITY;
    if (!axisRotation(rotation, s, c, x, y, z)) {
        generalRotation(rotation, s, c, x, y, z);
    }
    multiplyCurrentMatrix(rotation);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    logGlFloatCall("glTranslatef", {x, y, z});
    Matrix4& m = currentMatrix();
    for (std::size_t row = 0; row < 4; ++row) {
        m[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    }
}

void glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    logGlFloatCall("glScalef", {x, y, z});
    Matrix4& m = currentMatrix();
    for (std::size_t row = 0; row < 4; ++row) {
        m[row] *= x;
        m[4 + row] *= y;
        m[8 + row] *= z;
    }
}
