// The start-up sequence against the recording stand-in, whose event loop
// returns at once: console text, toolkit set-up, window, callbacks in order
// and the fixed rendering state.
#include "app/console_text.h"
#include "app/startup.h"
#include "input/handlers.h"
#include "recorded_geometry.h"
#include "render/display.h"
#include "viewer_fixture.h"

#include <GL/gl.h>
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using StartUp = ViewerTest;

// The arguments are taken by value so that argv can point into strings this call owns and may hand
// out as mutable char pointers; the trailing null follows the argv convention and is not counted
// in argc.
std::string runWithArguments(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(runViewer(static_cast<int>(arguments.size()), argv.data()), 0);
    return ::testing::internal::GetCapturedStdout();
}

TEST_F(StartUp, SequenceInOrder)
{
    EXPECT_EQ(runWithArguments({"vellacor"}), CONSOLE_TEXT);
    EXPECT_EQ(viewer.heights.count, 128u * 128u);
    EXPECT_TRUE(viewer.meshDirty) << "nothing is drawn before the toolkit asks";

    const std::vector<GlCall>& calls = recordedCalls();
    const std::vector<std::string> expected = {
        // clang-format off
        "glutInit", "glutInitDisplayMode", "glutInitWindowPosition", "glutInitWindowSize", "glutCreateWindow",
        "glutReshapeFunc", "glutDisplayFunc", "glutSpecialFunc", "glutKeyboardFunc", "glutMouseFunc",
        "glutPassiveMotionFunc", "glClearColor", "glEnable", "glDepthFunc", "glShadeModel", "glCullFace",
        "glEnable", "glHint", "glutMainLoop",
        // clang-format on
    };
    // A fatal assertion, so the indexing of calls below stays within the recorded list.
    ASSERT_EQ(recordedNames(), expected);
    EXPECT_EQ(calls[0].args[0], 1.0);
    EXPECT_EQ(calls[1].args[0], 18.0);
    EXPECT_EQ(calls[2].args[0], 50.0);
    EXPECT_EQ(calls[2].args[1], 50.0);
    EXPECT_EQ(calls[3].args[0], 512.0);
    EXPECT_EQ(calls[3].args[1], 512.0);
    EXPECT_EQ(calls[4].text, "Vellacor");

    const void* handlers[] = {
        // clang-format off
        reinterpret_cast<const void*>(reshape), reinterpret_cast<const void*>(display),
        reinterpret_cast<const void*>(specialKey), reinterpret_cast<const void*>(keyboard),
        reinterpret_cast<const void*>(mouseButton), reinterpret_cast<const void*>(passiveMotion),
        // clang-format on
    };
    // Entries 5 to 10 are the six registrations, in the order of the expected list and of the
    // handlers array.
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(calls[5 + k].callback, handlers[k]) << calls[5 + k].name;
    }

    // The clear colour is compared bit for bit, so a colour that merely rounds to the same value
    // fails.
    EXPECT_EQ(floatBits(calls[11].args[0]), floatBits(0.0392156877f));
    EXPECT_EQ(floatBits(calls[11].args[1]), floatBits(0.752941191f));
    EXPECT_EQ(floatBits(calls[11].args[2]), floatBits(0.960784316f));
    EXPECT_EQ(floatBits(calls[11].args[3]), floatBits(0.0f));
    EXPECT_EQ(calls[12].args[0], double(GL_DEPTH_TEST));
    EXPECT_EQ(calls[13].args[0], double(GL_LEQUAL));
    EXPECT_EQ(calls[14].args[0], double(GL_SMOOTH));
    EXPECT_EQ(calls[15].args[0], double(GL_BACK));
    EXPECT_EQ(calls[16].args[0], double(GL_CULL_FACE));
    EXPECT_EQ(calls[17].args[0], double(GL_PERSPECTIVE_CORRECTION_HINT));
    EXPECT_EQ(calls[17].args[1], double(GL_NICEST));
}

TEST_F(StartUp, ArgumentsNeverReachTheToolkit)
{
    // Toolkit options such as -display and -geometry are passed, along with an unknown argument.
    const std::string console = runWithArguments({"./vellacor", "-display", "x", "-geometry", "1x1", "foo"});
    EXPECT_EQ(console, CONSOLE_TEXT);
    ASSERT_FALSE(recordedCalls().empty());
    // glutInit sees a count of 1 and only the program name, so none of the options reach the
    // toolkit.
    EXPECT_EQ(recordedCalls()[0].args[0], 1.0);
    EXPECT_EQ(recordedCalls()[0].text, "./vellacor");
    // The same 19 calls as the full sequence, so no argument adds or removes a call.
    EXPECT_EQ(recordedCalls().size(), 19u);
}

} // namespace
