// The browser's GL: begin/end blocks and display lists recorded into meshes
// as WebGL draws them, polygon mode handed to the draw, and the fixed
// matrices, against the WebGL stand-in.
#include "webgl_stand_in.h"

#include "platform/web/gl_call_log.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class WebGLLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        glDeleteLists(1, 2);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        webglStandIn = WebGLStandIn{};
    }
};

void vertices(GLenum mode, int count, float first)
{
    glBegin(mode);
    for (int i = 0; i < count; ++i) {
        glColor3f(first + static_cast<float>(i), 0.5f, 0.25f);
        glVertex3f(first + static_cast<float>(i), 2.0f * static_cast<float>(i), -1.0f);
    }
    glEnd();
}

// An edge of a triangle shows as a line where some weight is 0 at both of
// its ends and not at the corner opposite it (the fragment shader's rule).
bool edgeShows(const MeshVertex& a, const MeshVertex& b, const MeshVertex& opposite)
{
    for (int i = 0; i < 3; ++i) {
        if (a.edgeWeights[i] == 0 && b.edgeWeights[i] == 0 && opposite.edgeWeights[i] != 0) {
            return true;
        }
    }
    return false;
}

TEST_F(WebGLLists, StripsAndQuadsBecomeStripsSplitByTheRestartIndex)
{
    glNewList(1, GL_COMPILE);
    vertices(GL_TRIANGLE_STRIP, 4, 0.0f);
    vertices(GL_QUADS, 4, 10.0f);
    vertices(GL_TRIANGLE_STRIP, 2, 20.0f);
    glEndList();
    ASSERT_EQ(webglStandIn.uploads.size(), 1u);
    EXPECT_TRUE(webglStandIn.draws.empty()) << "GL_COMPILE draws nothing";
    const UploadedCopy& mesh = webglStandIn.uploads[0];
    const std::uint32_t R = STRIP_RESTART;
    // The quad 10, 11, 12, 13 as the strip 10, 11, 13, 12: the same two
    // triangles, turning the same way.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, R, 4, 5, 7, 6, R, 8, 9, R}));
    ASSERT_EQ(mesh.vertices.size(), 10u);
    const MeshVertex& quadCorner = mesh.vertices[6];
    EXPECT_EQ(quadCorner.position[0], 12.0f);
    EXPECT_EQ(quadCorner.position[1], 4.0f);
    EXPECT_EQ(quadCorner.colour[0], 12.0f);
    EXPECT_EQ(quadCorner.colour[2], 0.25f);
}

TEST_F(WebGLLists, OutlinesAreEveryEdgeOfAStripAndTheSidesOfAQuad)
{
    glNewList(1, GL_COMPILE);
    vertices(GL_TRIANGLE_STRIP, 5, 0.0f);
    vertices(GL_QUADS, 4, 10.0f);
    glEndList();
    const std::vector<MeshVertex>& v = webglStandIn.uploads.at(0).vertices;
    for (std::size_t k = 0; k + 2 < 5; ++k) {
        EXPECT_TRUE(edgeShows(v[k], v[k + 1], v[k + 2])) << k;
        EXPECT_TRUE(edgeShows(v[k + 1], v[k + 2], v[k])) << k;
        EXPECT_TRUE(edgeShows(v[k], v[k + 2], v[k + 1])) << k;
    }
    const MeshVertex* q = &v[5];
    // Triangles 0, 1, 3 and 1, 3, 2 of the quad: its diagonal 1-3 is hidden.
    EXPECT_TRUE(edgeShows(q[0], q[1], q[3]));
    EXPECT_TRUE(edgeShows(q[3], q[0], q[1]));
    EXPECT_FALSE(edgeShows(q[1], q[3], q[0]));
    EXPECT_FALSE(edgeShows(q[1], q[3], q[2]));
    EXPECT_TRUE(edgeShows(q[1], q[2], q[3]));
    EXPECT_TRUE(edgeShows(q[2], q[3], q[1]));
}

TEST_F(WebGLLists, CompileAndExecuteDrawsOnceAndCallListReplays)
{
    glNewList(1, GL_COMPILE_AND_EXECUTE);
    vertices(GL_TRIANGLE_STRIP, 3, 0.0f);
    glEndList();
    ASSERT_EQ(webglStandIn.draws.size(), 1u);
    EXPECT_EQ(webglStandIn.draws[0].mesh, 1u);
    glCallList(1);
    glCallList(2);
    ASSERT_EQ(webglStandIn.draws.size(), 2u) << "list 2 holds nothing";
    EXPECT_EQ(webglStandIn.draws[1].mesh, 1u);

    // Compiled again, the list's old mesh goes; deleted, nothing is drawn.
    glNewList(1, GL_COMPILE_AND_EXECUTE);
    vertices(GL_TRIANGLE_STRIP, 3, 5.0f);
    glEndList();
    EXPECT_EQ(webglStandIn.releases, (std::vector<unsigned>{1}));
    EXPECT_EQ(webglStandIn.draws.back().mesh, 2u);
    glDeleteLists(1, 1);
    EXPECT_EQ(webglStandIn.releases, (std::vector<unsigned>{1, 2}));
    glCallList(1);
    EXPECT_EQ(webglStandIn.draws.size(), 3u);
}

TEST_F(WebGLLists, ABlockOutsideAListIsDrawnAtItsEnd)
{
    vertices(GL_TRIANGLE_STRIP, 3, 0.0f);
    ASSERT_EQ(webglStandIn.uploads.size(), 1u);
    ASSERT_EQ(webglStandIn.draws.size(), 1u);
    EXPECT_EQ(webglStandIn.releases, (std::vector<unsigned>{1}));
}

// Each call sets the faces it names and leaves the others as they were.
TEST_F(WebGLLists, PolygonModeReachesTheDraw)
{
    glNewList(1, GL_COMPILE);
    vertices(GL_TRIANGLE_STRIP, 3, 0.0f);
    glEndList();
    struct Case {
        GLenum face, mode;
        bool front, back;
    };
    for (const Case c : {Case{GL_FRONT, GL_LINE, true, false}, Case{GL_BACK, GL_FILL, true, false},
                         Case{GL_FRONT, GL_FILL, false, false}, Case{GL_BACK, GL_LINE, false, true},
                         Case{GL_FRONT_AND_BACK, GL_LINE, true, true}, Case{GL_FRONT, GL_POINT, false, true},
                         Case{GL_FRONT_AND_BACK, GL_FILL, false, false}}) {
        glPolygonMode(c.face, c.mode);
        glCallList(1);
        EXPECT_EQ(webglStandIn.draws.back().asLines.front, c.front) << c.face << " " << c.mode;
        EXPECT_EQ(webglStandIn.draws.back().asLines.back, c.back) << c.face << " " << c.mode;
    }
}

// The projection times the model-view matrix maps a point as the same
// transforms worked out in double do, to float's precision: the order of the
// products and of the elements, and gluPerspective's matrix.
TEST_F(WebGLLists, TheMatricesMapPointsAsTheTransformsDo)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 1.25, 0.01, 30.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(30.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    glRotatef(50.0f, 1.0f, 1.0f, 0.0f);
    glTranslatef(-1.0f, -2.0f, -3.0f);
    glScalef(0.4f, 3.0f, 0.4f);
    vertices(GL_TRIANGLE_STRIP, 3, 0.0f);
    const std::array<float, 16>& m = webglStandIn.draws.at(0).modelViewProjection;

    const double p[3] = {1.0, 0.5, 2.0};
    double v[3] = {p[0] * 0.4 - 1.0, p[1] * 3.0 - 2.0, p[2] * 0.4 - 3.0};
    const auto rotate = [&v](double degrees, double ax, double ay, double az) {
        const double n = std::sqrt(ax * ax + ay * ay + az * az);
        ax /= n, ay /= n, az /= n;
        const double s = std::sin(degrees * M_PI / 180.0);
        const double c = std::cos(degrees * M_PI / 180.0);
        const double dot = ax * v[0] + ay * v[1] + az * v[2];
        const double cross[3] = {ay * v[2] - az * v[1], az * v[0] - ax * v[2], ax * v[1] - ay * v[0]};
        for (int i = 0; i < 3; ++i) {
            const double axis = i == 0 ? ax : i == 1 ? ay : az;
            v[i] = v[i] * c + cross[i] * s + axis * dot * (1.0 - c);
        }
    };
    rotate(50.0, 1.0, 1.0, 0.0);
    rotate(45.0, 0.0, 1.0, 0.0);
    rotate(30.0, 1.0, 0.0, 0.0);
    const double f = 1.0 / std::tan(30.0 * M_PI / 180.0);
    const double expected[4] = {f / 1.25 * v[0], f * v[1], -(30.01 / 29.99) * v[2] - 2.0 * 0.01 * 30.0 / 29.99, -v[2]};
    for (int row = 0; row < 4; ++row) {
        const double clip = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
        EXPECT_NEAR(clip, expected[row], 1e-5 * (1.0 + std::fabs(expected[row]))) << "row " << row;
    }
}

} // namespace

// The log that the page's GL calls are compared with the desktop's by: the
// projection as GLU hands it to GL, in double, with the figures glibc's GLU
// gives the Linux program; integers in decimal, floats by their bits.
TEST_F(WebGLLists, TheCallLogHoldsEachCallWithItsArgumentsExactly)
{
    const std::size_t before = std::string(vellacorGlCalls()).size();
    glMatrixMode(GL_PROJECTION);
    gluPerspective(60.0, 1.0, 0.01, 30.0);
    glBegin(GL_QUADS);
    glColor3f(1.0f, 0.5f, -0.1f);
    glEnd();
    glDeleteLists(7, 2);
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(std::string(vellacorGlCalls()).substr(before),
              "glMatrixMode 5889\n"
              "glMultMatrixd 3ffbb67ae8584cac 0000000000000000 0000000000000000 0000000000000000 "
              "0000000000000000 3ffbb67ae8584cac 0000000000000000 0000000000000000 0000000000000000 "
              "0000000000000000 bff002bb48a493d9 bff0000000000000 0000000000000000 0000000000000000 "
              "bf947ca0d254d981 0000000000000000\n"
              "glBegin 7\n"
              "glColor3f 3f800000 3f000000 bdcccccd\n"
              "glEnd\n"
              "glDeleteLists 7 2\n"
              "glMatrixMode 5888\n");
}
