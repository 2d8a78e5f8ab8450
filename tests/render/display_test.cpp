// The display pass and reshape, seen through the recording GL stand-in.
#include "memory_guard/compute_fractal.h"
#include "recorded_geometry.h"
#include "render/display.h"
#include "viewer_fixture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using DisplayPass = ViewerTest;

// Checks the name and the argument count, then compares each argument through floatBits rather
// than with ==, so a value that only compares equal would still fail.
void expectCall(const GlCall& call, const char* name, std::vector<double> args)
{
    EXPECT_STREQ(call.name, name);
    ASSERT_EQ(call.argCount, static_cast<int>(args.size())) << name;
    for (std::size_t k = 0; k < args.size(); ++k) {
        EXPECT_EQ(floatBits(call.args[k]), floatBits(args[k])) << name << " argument " << k;
    }
}

// Checks the six calls every display pass opens with. It asserts seven so that callers can read
// calls[6], the list call that follows. The clear mask 0x4100 is the same one that the first pass
// checks against the named GL bits.
void expectCameraAndScale(const std::vector<GlCall>& calls, float scale)
{
    ASSERT_GE(calls.size(), 7u);
    expectCall(calls[0], "glClear", {0x4100});
    expectCall(calls[1], "glLoadIdentity", {});
    expectCall(calls[2], "glRotatef", {viewer.pitch, 1, 0, 0});
    expectCall(calls[3], "glRotatef", {viewer.yaw, 0, 1, 0});
    expectCall(calls[4], "glTranslatef", {viewer.camX, viewer.camY, viewer.camZ});
    expectCall(calls[5], "glScalef", {scale, 3.0f, scale});
}

// computeFractal leaves the mesh dirty. The pass then deletes list 1 and compiles it while
// executing it, so the terrain is drawn in the same frame, and it clears meshDirty.
TEST_F(DisplayPass, FirstPassCompilesTheTerrainWhileDrawingIt)
{
    computeFractal(viewer, viewer.gridSize, viewer.maxIterations);
    display();
    const std::vector<GlCall>& calls = recordedCalls();
    expectCameraAndScale(calls, 0.4f);
    expectCall(calls[0], "glClear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT});
    // The camera's position as the fixture starts it.
    expectCall(calls[4], "glTranslatef", {0.0f, -6.0f, -0.9f});
    expectCall(calls[6], "glDeleteLists", {1, 1});
    expectCall(calls[7], "glNewList", {1, GL_COMPILE_AND_EXECUTE});
    expectCall(calls[calls.size() - 2], "glEndList", {});
    expectCall(calls.back(), "glutSwapBuffers", {});
    EXPECT_FALSE(viewer.meshDirty);

    // Between glNewList and glEndList there is only the terrain, every primitive closed.
    for (std::size_t k = 8; k + 2 < calls.size(); ++k) {
        const std::string name = calls[k].name;
        ASSERT_TRUE(name == "glBegin" || name == "glEnd" || name == "glColor3f" || name == "glVertex3f") << name;
    }
    for (const RecordedPrimitive& p : recordedPrimitives(8)) {
        ASSERT_NE(p.mode, -1);
    }
    EXPECT_EQ(callCount("glBegin"), 1118u + 991u);
    // Each glBegin is matched by a glEnd, so no strip is left open across the list.
    EXPECT_EQ(callCount("glEnd"), callCount("glBegin"));
}

// With the mesh clean, the second pass rebuilds nothing. It replays list 1 between the camera and
// the swap, which makes eight calls in all.
TEST_F(DisplayPass, CleanPassReplaysTheList)
{
    computeFractal(viewer, viewer.gridSize, viewer.maxIterations);
    display();
    clearRecordedCalls();
    display();
    const std::vector<GlCall>& calls = recordedCalls();
    ASSERT_EQ(calls.size(), 8u);
    expectCameraAndScale(calls, 0.4f);
    expectCall(calls[6], "glCallList", {1});
    expectCall(calls[7], "glutSwapBuffers", {});
    EXPECT_FALSE(viewer.meshDirty);
}

// The scale times the grid size is kept at 51.2: 0.4 × 128, 0.2 × 256, down to 0.003125 × 16384.
TEST_F(DisplayPass, CameraFieldsAndScaleReachTheMatrices)
{
    struct Case {
        int gridSize;
        float scale;
    };
    for (const Case c : {Case{128, 0.4f}, Case{256, 0.2f}, Case{512, 0.1f}, Case{16384, 0.003125f}}) {
        clearRecordedCalls();
        viewer.gridSize = c.gridSize;
        // Clean, so the pass only replays the list, and the odd camera values must reach the
        // matrices unchanged.
        viewer.meshDirty = false;
        viewer.pitch = -37.5f;
        viewer.yaw = 359.5f;
        viewer.camX = 1.25f;
        viewer.camY = -5.9f;
        viewer.camZ = 0.7f;
        display();
        expectCameraAndScale(recordedCalls(), c.scale);
        EXPECT_EQ(terrainScale(c.gridSize), c.scale);
    }
}

// The aspect is width divided by height, with a height of 0 counted as 1. So 400 × 0 gives 400,
// and 0 × 0 gives 0 rather than a NaN.
TEST_F(DisplayPass, ReshapeSetsViewportAndProjection)
{
    struct Case {
        int width, height;
        double aspect;
    };
    const Case cases[] = {
        // clang-format off
        {512, 512, 1.0}, {640, 480, 4.0 / 3.0}, {300, 600, 0.5},
        {400, 0, 400.0}, // a minimised window: height 0 counts as 1
        {0, 0, 0.0},
        // clang-format on
    };
    for (const Case& c : cases) {
        clearRecordedCalls();
        reshape(c.width, c.height);
        const std::vector<GlCall>& calls = recordedCalls();
        ASSERT_EQ(calls.size(), 6u);
        expectCall(calls[0], "glViewport", {0, 0, double(c.width), double(c.height)});
        expectCall(calls[1], "glMatrixMode", {GL_PROJECTION});
        expectCall(calls[2], "glLoadIdentity", {});
        // The perspective arguments are doubles and are compared exactly: a 60 degree field of
        // view, near 0.01 and far 30.
        EXPECT_STREQ(calls[3].name, "gluPerspective");
        EXPECT_EQ(calls[3].args[0], 60.0);
        EXPECT_EQ(calls[3].args[1], c.aspect) << c.width << " x " << c.height;
        EXPECT_TRUE(std::isfinite(calls[3].args[1]));
        EXPECT_EQ(calls[3].args[2], 0.01);
        EXPECT_EQ(calls[3].args[3], 30.0);
        expectCall(calls[4], "glMatrixMode", {GL_MODELVIEW});
        expectCall(calls[5], "glLoadIdentity", {});
    }
}

} // namespace
