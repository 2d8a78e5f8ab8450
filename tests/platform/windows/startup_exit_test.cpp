// Start-up on Windows hands the toolkit the program's own exit function:
// freeglut's header turns glutInit and glutCreateWindow into entry points
// that take it, so that the toolkit, when the window is closed, ends the
// program through the program's C runtime and not through one of its own.
#include "app/startup.h"
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using StartUp = ViewerTest;

TEST_F(StartUp, TheToolkitIsHandedTheProgramsExit)
{
    char name[] = "vellacor";
    char* argv[] = {name, nullptr};
    ::testing::internal::CaptureStdout();
    runViewer(1, argv);
    ::testing::internal::GetCapturedStdout();
    const void* programExit = reinterpret_cast<const void*>(&std::exit);
    int handed = 0;
    for (const GlCall& call : recordedCalls()) {
        const std::string name = call.name;
        if (name == "glutInit" || name == "glutCreateWindow") {
            EXPECT_EQ(call.callback, programExit) << name;
            ++handed;
        }
    }
    EXPECT_EQ(handed, 2);
}

} // namespace
