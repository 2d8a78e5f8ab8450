// Tests that drive the callbacks work on the one program-wide record; this
// fixture gives each test the defaults back, an empty call log and memory
// figures that limit nothing, and frees the grids a test leaves behind.
#pragma once

#include "gl_stand_in.h"
#include "memory_guard/compute_fractal.h"
#include "memory_stand_in.h"
#include "render/display.h"
#include "state/viewer_state.h"

#include <gtest/gtest.h>

#include <cstddef>

class ViewerTest : public ::testing::Test {
protected:
    static void startAfresh()
    {
        viewer = ViewerState{};
        projectionSet = true; // as after start-up's first reshape
        setStandInMemoryFigures({});
        setGlStandInMode(GlStandInMode::Record);
        clearRecordedCalls();
    }
    void SetUp() override { startAfresh(); }
    void TearDown() override { startAfresh(); }

    // A computed grid whose terrain has been compiled by a first frame, and
    // an empty call log.
    static void startAt(int gridSize, int maxIterations)
    {
        viewer.gridSize = gridSize;
        viewer.maxIterations = maxIterations;
        computeFractal(viewer, viewer.gridSize, viewer.maxIterations);
        setGlStandInMode(GlStandInMode::Count);
        display();
        setGlStandInMode(GlStandInMode::Record);
        clearRecordedCalls();
    }

    static std::size_t compilations() { return callCount("glNewList"); }
    static std::size_t frames() { return callCount("glutSwapBuffers"); }
};
