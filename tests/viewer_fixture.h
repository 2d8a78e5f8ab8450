// Tests that drive the callbacks work on the one program-wide record; this
// fixture gives each test the defaults back, an empty call log and memory
// figures that limit nothing, and frees the grids a test leaves behind.
#pragma once

#include "gl_recorder.h"
#include "memory_stand_in.h"
#include "state/viewer_state.h"

#include <gtest/gtest.h>

class ViewerTest : public ::testing::Test {
protected:
    static void startAfresh()
    {
        viewer = ViewerState{};
        setStandInMemoryFigures({});
        pauseRecording(false);
        clearRecordedCalls();
    }
    void SetUp() override { startAfresh(); }
    void TearDown() override { startAfresh(); }
};
