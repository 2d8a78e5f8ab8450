// Keyboard command table and the state changes it names.
#include "input/key_commands.h"

#include "memory_guard/compute_fractal.h"
#include "state/viewer_state.h"

#include <cstdint>
#include <iterator>

// Beyond the largest grid the memory guard refuses it, saying so.
static void doubleGrid(ViewerState& state)
{
    computeFractal(state, state.gridSize * 2, state.maxIterations);
}

static void halveGrid(ViewerState& state)
{
    if (state.gridSize > MIN_GRID_SIZE) {
        computeFractal(state, state.gridSize / 2, state.maxIterations);
    }
}

static void raiseCap(ViewerState& state)
{
    if (state.maxIterations < MAX_ITERATIONS) {
        computeFractal(state, state.gridSize, state.maxIterations + ITERATION_STEP);
    }
}

static void lowerCap(ViewerState& state)
{
    if (state.maxIterations > MIN_ITERATIONS) {
        computeFractal(state, state.gridSize, state.maxIterations - ITERATION_STEP);
    }
}

static void cycleShading(ViewerState& state)
{
    state.meshDirty = true;
    state.shadingMode = (state.shadingMode + 1) % SHADING_MODE_COUNT;
}

static void toggleWireframe(ViewerState& state)
{
    state.wireframe = !state.wireframe;
}

// Heights lie in 0..cap, so cap - h turns the grid into the other convention
// exactly; equal heights stay equal, so the flat-cell mask stays valid.
static void flipHeights(ViewerState& state)
{
    state.heightInverted = !state.heightInverted;
    const auto cap = static_cast<std::uint16_t>(state.maxIterations);
    for (std::uint16_t& h : gridValues(state.heights)) {
        h = static_cast<std::uint16_t>(cap - h);
    }
    state.meshDirty = true;
}

static void toggleColors(ViewerState& state)
{
    state.meshDirty = true;
    state.colorsInverted = !state.colorsInverted;
}

static constexpr KeyCommand KEY_COMMANDS[] = {
    // clang-format off
    {'+', '=', doubleGrid, false},
    {'-', '_', halveGrid, false},
    {'1', '1', raiseCap, false},
    {'2', '2', lowerCap, false},
    {'m', 'M', cycleShading, false},
    {'w', 'W', toggleWireframe, true},
    {'i', 'I', flipHeights, false},
    {'c', 'C', toggleColors, false},
    // clang-format on
};

const KeyCommand* findKeyCommand(unsigned char key)
{
    for (const KeyCommand& command : KEY_COMMANDS) {
        if (command.key == key || command.otherKey == key) {
            return &command;
        }
    }
    return nullptr;
}

const KeyCommand* keyCommandsBegin()
{
    return std::begin(KEY_COMMANDS);
}

const KeyCommand* keyCommandsEnd()
{
    return std::end(KEY_COMMANDS);
}
