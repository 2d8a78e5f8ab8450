// The input callbacks: each event ends with one frame that replays the
// terrain, the frame shows the moved camera, mouse buttons do nothing, and
// Escape ends the process with status 0 without a frame.
#include "input/camera.h"
#include "input/handlers.h"
#include "input/key_commands.h"
#include "memory_guard/compute_fractal.h"
#include "render/display.h"
#include "viewer_fixture.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Handlers = ViewerTest;

TEST_F(Handlers, EveryEventEndsWithOneFrameThatReplaysTheList)
{
    viewer.meshDirty = false;
    specialKey(GLUT_KEY_UP, 3, 4);
    EXPECT_EQ(viewer.camZ, -0.7f);
    specialKey(GLUT_KEY_HOME, 0, 0);
    passiveMotion(300, 260);
    EXPECT_EQ(viewer.yaw, 25.0f);
    EXPECT_EQ(viewer.pitch, 5.0f);
    EXPECT_EQ(callCount("glutSwapBuffers"), 3u);
    EXPECT_EQ(callCount("glCallList"), 3u);
    EXPECT_EQ(callCount("glNewList"), 0u);
    EXPECT_FALSE(viewer.meshDirty);
}

TEST_F(Handlers, TheFrameOfAnEventShowsTheMovedCamera)
{
    // A handler that drew before it moved would show every change one event late.
    viewer.meshDirty = false;
    specialKey(GLUT_KEY_UP, 0, 0);
    passiveMotion(300, 260);
    std::vector<const GlCall*> translations, rotations;
    for (const GlCall& call : recordedCalls()) {
        if (std::string(call.name) == "glTranslatef") {
            translations.push_back(&call);
        } else if (std::string(call.name) == "glRotatef") {
            rotations.push_back(&call);
        }
    }
    ASSERT_EQ(translations.size(), 2u);
    ASSERT_EQ(rotations.size(), 4u);
    EXPECT_EQ(translations[0]->args[2], double(-0.7f)) << "camZ of the arrow key's frame";
    EXPECT_EQ(rotations[2]->args[0], 5.0) << "pitch of the pointer's frame";
    EXPECT_EQ(rotations[3]->args[0], 25.0) << "yaw of the pointer's frame";
}

TEST_F(Handlers, MouseButtonsDoNothing)
{
    mouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 10, 10);
    mouseButton(GLUT_RIGHT_BUTTON, GLUT_UP, 10, 10);
    EXPECT_TRUE(recordedCalls().empty());
    EXPECT_EQ(viewer.lastMouseX, 250);
}

#if GTEST_HAS_DEATH_TEST
void reportFrames()
{
    std::fprintf(stderr, "frames drawn: %zu\n", callCount("glutSwapBuffers"));
}
#endif

TEST_F(Handlers, EscapeExitsWithStatusZeroWithoutAFrame)
{
#if GTEST_HAS_DEATH_TEST
    startAt(128, 25);
    EXPECT_EXIT(
        {
            std::atexit(reportFrames);
            keyboard(ESCAPE_KEY, 0, 0);
        },
        ::testing::ExitedWithCode(0), "frames drawn: 0");
#else
    // No process to end apart from the test's own (WebAssembly under node):
    // the browser's end-to-end tests check Escape's status and frames.
    GTEST_SKIP() << "no death tests here";
#endif
}

// freeglut on Windows hands a window made under the pointer its first
// motion before its first reshape: the motion turns the camera but draws
// nothing, and the frame drawn after the reshape is the first one.
TEST_F(Handlers, InputBeforeTheFirstReshapeDrawsNoFrame)
{
    computeFractal(viewer, viewer.gridSize, viewer.maxIterations);
    projectionSet = false;
    passiveMotion(300, 260);
    keyboard('m', 0, 0);
    specialKey(GLUT_KEY_UP, 0, 0);
    EXPECT_EQ(viewer.yaw, 25.0f);
    EXPECT_EQ(viewer.shadingMode, SHADE_LINEAR);
    EXPECT_EQ(recordedCalls().size(), 0u) << "not a GL call before the projection is set";
    reshape(512, 512);
    display();
    passiveMotion(301, 260);
    EXPECT_EQ(frames(), 2u);
}

} // namespace
