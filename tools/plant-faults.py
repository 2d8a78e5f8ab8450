#!/usr/bin/env python3
"""Plants faults in a private copy of the sources, one at a time, and reports
which test catches each: a measure of whether the suite sees what a user
would see. Not part of the test command; run it after changing the tests or
the code they guard.

    tools/plant-faults.py [--e2e] [--work DIR] [ID ...]

The tracked files are copied to DIR/tree (default build/faults) and built
there once; each fault then edits one file of the copy, rebuilds only what
depends on it and runs the test binaries that can see that folder. With
--e2e the end-to-end suite also runs for every fault the unit-level tests
miss; its failures are printed so that a failure under load is not taken for
a catch. The working copy of the repository is never touched.

Each fault models a real slip (off-by-one, wrong association, swapped calls,
wrong constant, float for double, missing clamp, wrong mask edge). Faults
marked equivalent cannot change anything a user sees, for the reason given,
and are left out of the score.

Every fault names the text it replaces, which must occur exactly once in its
file: when an edit of the code moves or changes that text, the script stops
before it builds anything and names the faults to bring up to date, instead
of quietly planting fewer. `--check` does only that check (the test command
runs it).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time
from dataclasses import dataclass
from typing import Optional

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


@dataclass
class Fault:
    id: str
    path: str
    old: str
    new: str
    what: str
    equivalent: Optional[str] = None


FAULTS = [
    Fault('S1', 'src/state/viewer_state.h',
          'float camZ = -0.9f;',
          'float camZ = -0.8f;',
          'camZ default -0.9 typed as -0.8'),
    Fault('S2', 'src/state/grid_storage.h',
          'return static_cast<std::size_t>(gridSize) * static_cast<std::size_t>(gridSize);',
          'return static_cast<std::size_t>(gridSize * gridSize);',
          'grid entry count multiplied in int'),
    Fault('S3', 'src/state/grid_bounds.h',
          'MAX_ITERATIONS = 65525;',
          'MAX_ITERATIONS = 65535;',
          'cap limit the largest 16-bit value, not the largest multiple of 25 below it'),
    Fault('S4', 'src/state/viewer_state.h',
          'int shadingMode = SHADE_SQRT_FROM_CAP;',
          'int shadingMode = SHADE_LINEAR;',
          'default shading mode 0 instead of 2'),
    Fault('S5', 'src/state/viewer_state.h',
          'int lastMouseY = 250;',
          'int lastMouseY = 256;',
          'last pointer y default 256'),
    Fault('S6', 'src/state/viewer_state.h',
          'bool meshDirty = true; ',
          'bool meshDirty = false;',
          'compiled terrain marked current before the first pass',
          equivalent='start-up runs computeFractal, which sets meshDirty, before the first frame'),
    Fault('S7', 'src/state/grid_bounds.h',
          'MAX_GRID_SIZE = 65536;',
          'MAX_GRID_SIZE = 131072;',
          'one doubling too many allowed'),
    Fault('A1', 'src/app/startup.cpp',
          '    glutSpecialFunc(specialKey);\n    glutKeyboardFunc(keyboard);',
          '    glutKeyboardFunc(keyboard);\n    glutSpecialFunc(specialKey);',
          'keyboard and special-key callbacks registered in swapped order'),
    Fault('A2', 'src/app/startup.cpp',
          'glDepthFunc(GL_LEQUAL);',
          'glDepthFunc(GL_LESS);',
          'depth function GL_LESS'),
    Fault('A3', 'src/app/startup.cpp',
          'glCullFace(GL_BACK);',
          'glCullFace(GL_FRONT);',
          'front faces culled'),
    Fault('A4', 'src/app/startup.cpp',
          '192.0f / 255.0f',
          '191.0f / 255.0f',
          'clear colour green 191 instead of 192'),
    Fault('A5', 'src/app/startup.cpp',
          'cycles though the',
          'cycles through the',
          "usage text typo 'though' corrected"),
    Fault('A6', 'src/app/startup.cpp',
          'glutInitWindowSize(512, 512);',
          'glutInitWindowSize(512, 521);',
          'window height 521'),
    Fault('A7', 'src/app/startup.cpp',
          '    printUsage();\n    computeFirstGrids();\n',
          '    computeFirstGrids();\n    printUsage();\n',
          'grid computed before the console text'),
    Fault('A8', 'src/app/startup.cpp',
          'GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH',
          'GLUT_RGBA | GLUT_DOUBLE',
          'no depth buffer requested'),
    Fault('A9', 'src/app/startup.cpp',
          'glShadeModel(GL_SMOOTH);',
          'glShadeModel(GL_FLAT);',
          'flat shading'),
    Fault('A10', 'src/app/startup.cpp',
          '    std::fflush(stdout);\n',
          '',
          'console text not flushed before the first grid'),
    Fault('F2', 'src/fractal/sample_window.cpp',
          '        coordinates[j] = sum;\n        sum += step;\n',
          '        sum += step;\n        coordinates[j] = sum;\n',
          'sample coordinates start one step into the window'),
    Fault('F3', 'src/fractal/kernel/orbit_step-inl.h',
          'return hn::Ge(largerMagnitude(x, y), hn::Set(d, 2.0));',
          'return hn::Gt(largerMagnitude(x, y), hn::Set(d, 2.0));',
          'kernel escape test: component equal to 2 counted inside'),
    Fault('F4', 'src/fractal/kernel/lane_refill-inl.h',
          'hn::Min(hn::Sub(hn::Sub(capAfterPass, g.deadline), hn::Set(di, 1)), cap);',
          'hn::Min(hn::Sub(hn::Sub(capAfterPass, g.deadline), hn::Zero(di)), cap);',
          'refilled lane counts the step it escaped on'),
    Fault('F5', 'src/fractal/sample_window.cpp',
          'const double step = 3.0 / gridSize;',
          'const double step = 3.0 / (gridSize - 1);',
          'grid step 3/(N-1): right edge sampled'),
    Fault('F6', 'src/fractal/flat_cells.cpp',
          'for (std::size_t j = 0; j + 1 < n; ++j) {',
          'for (std::size_t j = 0; j < n; ++j) {',
          'flat mask: last column tested too (wraps into next row)'),
    Fault('F7', 'src/fractal/flat_cells.cpp',
          '(row[j] == row[j + 1]) & (row[j] == next[j + 1]) & (next[j] == next[j + 1])',
          '(row[j] == row[j + 1]) & (next[j] == next[j + 1])',
          'flat mask: top and bottom pairs compared, not with each other'),
    Fault('F8', 'src/fractal/height_field.cpp',
          '        const int flagTo = end == gridSize ? gridSize : end - 1;\n',
          '        const int flagTo = end;\n',
          "a band's last row flagged before the next band's heights are computed"),
    Fault('F9', 'src/memory_guard/compute_fractal.cpp',
          '    state.maxIterations = maxIterations;\n    state.meshDirty = true;\n    return true;\n',
          '    state.maxIterations = maxIterations;\n    return true;\n',
          'computeFractal does not mark the mesh out of date'),
    Fault('F10', 'src/fractal/kernel/shortcut-inl.h',
          'hn::Set(d, 0.25 * SHORTCUT_MULTIPLIER_BOUND);',
          'hn::Set(d, 0.26 * SHORTCUT_MULTIPLIER_BOUND);',
          'bulb shortcut radius 0.26 instead of 0.25'),
    Fault('F11', 'src/fractal/kernel/orbit_step-inl.h',
          'x = hn::Add(hn::Sub(xsq, ysq), cx);',
          'x = hn::Sub(xsq, hn::Sub(ysq, cx));',
          'kernel real part associated as xsq - (ysq - cx)'),
    Fault('F12', 'src/fractal/kernel/height_store-inl.h',
          '    if (run.rectangle.heightInverted) {\n        height = hn::Sub(cap, fromCap);\n    }\n',
          '    static_cast<void>(run);\n    static_cast<void>(cap);\n',
          'vector height store ignores the inverted convention'),
    Fault('F13', 'src/fractal/kernel/lane_refill-inl.h',
          'const VI deadline = hn::Sub(capAfterPass, hn::Set(di, run.cursor.blockSteps));',
          'const VI deadline = capAfterPass;',
          "refill counts a block's survivor from step 0 though it goes on from its iterate"),
    Fault('F14', 'src/fractal/kernel/escape_kernel.cpp',
          '        if (rowTable[gridSize - i] != -rowTable[i]) {\n',
          '        if (rowTable[gridSize - i] != -rowTable[i] && gridSize % 2 != 0) {\n',
          'rows mirrored where their imaginary parts drift apart from opposites'),
    Fault('F15', 'src/fractal/height_field.cpp',
          'gridRow(g.flatCells, n, g.gridSize - 1 - k)',
          'gridRow(g.flatCells, n, g.gridSize - k)',
          "a cell row's flags copied one row off from its mirror image"),
    Fault('R1', 'src/render/display.cpp',
          '(128.0 / gridSize) * 0.4',
          '0.4 * 128.0 / gridSize',
          'terrain scale associated as (0.4 * 128) / N',
          equivalent='128/N is a power of two for every reachable N, so both scale 0.4 exactly'),
    Fault('R2', 'src/render/display.cpp',
          '    glRotatef(viewer.pitch, 1.0f, 0.0f, 0.0f);\n    glRotatef(viewer.yaw, 0.0f, 1.0f, 0.0f);\n',
          '    glRotatef(viewer.yaw, 0.0f, 1.0f, 0.0f);\n    glRotatef(viewer.pitch, 1.0f, 0.0f, 0.0f);\n',
          'yaw rotation applied before pitch'),
    Fault('R3', 'src/render/display.cpp',
          'glScalef(scale, 3.0f, scale);',
          'glScalef(scale, 0.3f, scale);',
          'height scale 0.3 instead of 3'),
    Fault('R4', 'src/render/display.cpp',
          '    glEndList();\n    viewer.meshDirty = false;\n',
          '    glEndList();\n',
          'display pass never clears meshDirty'),
    Fault('R5', 'src/render/display.cpp',
          'gluPerspective(60.0, aspectRatio(width, height), 0.01, 30.0);',
          'gluPerspective(60.0, aspectRatio(width, height), 0.1, 30.0);',
          'near plane 0.1'),
    Fault('R6', 'src/render/display.cpp',
          '    glMatrixMode(GL_MODELVIEW);\n    glLoadIdentity();\n}',
          '    glLoadIdentity();\n    glMatrixMode(GL_MODELVIEW);\n}',
          'reshape: identity loaded into the projection, model-view left'),
    Fault('R7', 'src/render/terrain_mesh.cpp',
          'grey = colorsInverted ? 1.0 - std::sqrt(h) / s : std::sqrt(h) / s;',
          'grey = colorsInverted ? (s - std::sqrt(h)) / s : std::sqrt(h) / s;',
          'inverted sqrt grey as (s - root) / s'),
    Fault('R8', 'src/render/terrain_mesh.cpp',
          'const double fromCap = std::sqrt(static_cast<double>(maxIterations - height)) / s;',
          'const double fromCap = std::sqrt(static_cast<double>(maxIterations - height)) / std::sqrt(cap);',
          'from-cap grey divided by the double root of the cap'),
    Fault('R9', 'src/render/terrain_mesh.cpp',
          'return static_cast<float>(HEIGHT_SCALE * height);',
          'return static_cast<float>(HEIGHT_SCALE) * static_cast<float>(height);',
          'vertex y as a float product'),
    Fault('R10', 'src/render/terrain_mesh.cpp',
          '    glVertex3f(farX, y, z.quadEndFar);\n    glVertex3f(farX, y, z.quadEndNear);\n',
          '    glVertex3f(farX, y, z.quadEndNear);\n    glVertex3f(farX, y, z.quadEndFar);\n',
          'quad corners 3 and 4 swapped (winding)'),
    Fault('R11', 'src/render/terrain_mesh.cpp',
          'while (end < n && flags[end] == 1) {',
          'while (end + 1 < n && flags[end] == 1) {',
          'run scan stops one column early',
          equivalent="the last column's flag is always 0, so the scan stops there either way"),
    Fault('R12', 'src/render/terrain_mesh.cpp',
          'const float nearX = static_cast<float>(static_cast<double>(start) - 0.02);',
          'const float nearX = static_cast<float>(start) - 0.02f;',
          'quad near x formed in float',
          equivalent='float and double give the same float for every column up to 16383'),
    Fault('R13', 'src/render/terrain_mesh.cpp',
          'shading.pairNearZ = overlapping ? -0.01 : 0.0;',
          'shading.pairNearZ = overlapping ? -0.02 : 0.0;',
          'overlap -0.02 instead of -0.01'),
    Fault('R14', 'src/render/terrain_mesh.cpp',
          'grey = colorsInverted ? 1.0 - h / cap : h / cap;',
          'grey = colorsInverted ? (cap - h) / cap : h / cap;',
          'inverted linear grey as (C - h) / C'),
    Fault('R15', 'src/render/terrain_mesh.cpp',
          'grey = colorsInverted ? fromCap : 1.0 - fromCap;',
          'grey = colorsInverted ? fromCap : 1.0 - static_cast<float>(fromCap);',
          'from-cap root rounded to float before 1 -'),
    Fault('R16', 'src/render/terrain_mesh.cpp',
          'return static_cast<float>(std::sqrt(static_cast<double>(maxIterations)));',
          'return std::sqrt(static_cast<float>(maxIterations));',
          'divisor as a float square root',
          equivalent='the float square root of every cap equals the rounded double root'),
    Fault('R17', 'src/render/terrain_mesh.cpp',
          'grey = colorsInverted ? 1.0 - std::sqrt(h) / s : std::sqrt(h) / s;',
          'grey = colorsInverted ? 1.0 - std::sqrt(h) / s : std::sqrt(h / cap);',
          'sqrt grey as the root of h / C'),
    Fault('R18', 'src/render/terrain_mesh.cpp',
          'const float grey = shading.greyOfHeight[top[start]];',
          'const float grey = shading.greyOfHeight[bottom[start]];',
          'quad grey from the lower row',
          equivalent='the corners of a flat run share one height'),
    Fault('I1', 'src/input/camera.cpp',
          'const double a = (state.yaw + sideAngle) * DEG_TO_RAD;',
          'const double a = state.yaw * DEG_TO_RAD + sideAngle * DEG_TO_RAD;',
          'side angle added in radians'),
    Fault('I2', 'src/input/camera.cpp',
          'const double b = cameraCos(p) * SIDEWAYS_STEP;',
          'const float b = static_cast<float>(cameraCos(p) * SIDEWAYS_STEP);',
          'sideways step b rounded to float'),
    Fault('I3', 'src/input/camera.cpp',
          'state.camZ = static_cast<float>(state.camZ + step * cameraCos(p) * cameraCos(y));',
          'state.camZ = static_cast<float>(state.camZ + step * (cameraCos(p) * cameraCos(y)));',
          'forward camZ product associated as 0.2 (cos P cos Y)'),
    Fault('I4', 'src/input/camera.cpp',
          'if ((dy > 0 && state.pitch < PITCH_LIMIT)',
          'if ((dy > 0 && state.pitch <= PITCH_LIMIT)',
          'pitch test <= 80',
          equivalent='at pitch 80 the step is added and clamped back to 80'),
    Fault('I5', 'src/input/camera.cpp',
          '    } else if (state.pitch < -PITCH_LIMIT) {\n        state.pitch = static_cast<float>(-PITCH_LIMIT);\n    }\n',
          '    }\n',
          'no clamp at -80'),
    Fault('I6', 'src/input/camera.cpp',
          'if (state.yaw >= FULL_TURN) {',
          'if (state.yaw > FULL_TURN) {',
          'yaw 360 not wrapped'),
    Fault('I7', 'src/input/camera.cpp',
          '    }\n    if (state.yaw < 0.0) {',
          '    } else if (state.yaw < 0.0) {',
          'second yaw correction only when the first did not apply',
          equivalent='after subtracting 360 from a yaw of at least 360 it is never negative'),
    Fault('I8', 'src/input/camera.cpp',
          'const double b = cameraCos(p) * SIDEWAYS_STEP;',
          'const double b = cameraCos(p) / 3.0;',
          'b as cos P / 3'),
    Fault('I9', 'src/input/camera.cpp',
          '    const double p = state.pitch * DEG_TO_RAD;\n    const double y = state.yaw * DEG_TO_RAD;\n    const double step = direction * FORWARD_STEP;',
          '    const float p = state.pitch * static_cast<float>(DEG_TO_RAD);\n    const float y = state.yaw * static_cast<float>(DEG_TO_RAD);\n    const float step = static_cast<float>(direction * FORWARD_STEP);',
          'forward step angles and length in float'),
    Fault('I10', 'src/input/camera.cpp',
          'state.camX = static_cast<float>(state.camX - step * cameraCos(p) * cameraSin(y));',
          'state.camX = static_cast<float>(state.camX - step * cameraCos(p) * cameraSin(p));',
          'forward camX uses sin P instead of sin Y'),
    Fault('I11', 'src/input/key_commands.cpp',
          'if (state.maxIterations < MAX_ITERATIONS) {',
          'if (state.maxIterations <= MAX_ITERATIONS) {',
          'cap raised past the largest'),
    Fault('I12', 'src/input/key_commands.cpp',
          '        h = static_cast<std::uint16_t>(cap - h);\n    }\n    state.meshDirty = true;\n',
          '        h = static_cast<std::uint16_t>(cap - h);\n    }\n',
          'height flip leaves the mesh marked current'),
    Fault('I13', 'src/input/key_commands.cpp',
          '(state.shadingMode + 1) % SHADING_MODE_COUNT',
          '(state.shadingMode + 1) % 2',
          'shading cycle over two modes'),
    Fault('I14', 'src/input/key_commands.cpp',
          "{'c', 'C', toggleColors, false},",
          "{'c', 'c', toggleColors, false},",
          "'C' not accepted"),
    Fault('I15', 'src/input/handlers.cpp',
          'glPolygonMode(GL_FRONT, viewer.wireframe',
          'glPolygonMode(GL_FRONT_AND_BACK, viewer.wireframe',
          'polygon mode set for both faces'),
    Fault('I16', 'src/input/handlers.cpp',
          '        }\n    }\n    displayAfterInput();\n}',
          '        }\n        displayAfterInput();\n    }\n}',
          'unknown keys do not redraw'),
    Fault('I17', 'src/input/handlers.cpp',
          '    moveCamera(viewer, key);\n    displayAfterInput();',
          '    displayAfterInput();\n    moveCamera(viewer, key);',
          'special key draws before it moves'),
    Fault('I18', 'src/memory_guard/compute_fractal.cpp',
          'fillGrids(state.heights.values.get(), state.flatCells.values.get(), gridSize, oldCap, state.heightInverted);',
          'fillGrids(state.heights.values.get(), state.flatCells.values.get(), gridSize, maxIterations, state.heightInverted);',
          'a refused cap leaves the grid computed with it'),
    Fault('I19', 'src/input/key_commands.cpp',
          'if (state.gridSize > MIN_GRID_SIZE) {',
          'if (state.gridSize >= MIN_GRID_SIZE) {',
          'grid halved below 128'),
    Fault('I20', 'src/input/camera.cpp',
          'state.yaw = static_cast<float>(state.yaw + static_cast<double>(dx) * TURN_RATE);',
          'state.yaw = static_cast<float>(state.yaw + static_cast<double>(dx) * TURN_RATE * 2.0);',
          'turn rate one degree per pixel'),
    Fault('M1', 'src/platform/linux/proc_texts.cpp',
          'mounts.push_back({decodeMountField(fields[3]), decodeMountField(fields[4])});',
          'mounts.push_back({std::string(fields[3]), std::string(fields[4])});',
          "mountinfo's escaped fields compared raw"),
    Fault('M2', 'src/platform/linux/proc_texts.cpp',
          '            mounts.push_back({decodeMountField(fields[3]), decodeMountField(fields[4])});\n',
          '            mounts.push_back({decodeMountField(fields[3]), decodeMountField(fields[4])});\n            break;\n',
          'only the first mount of a hierarchy looked at'),
    Fault('M3', 'src/platform/linux/proc_texts.cpp',
          'limit = smallerKnown(limit, parseStatEntry(stat, "hierarchical_memory_limit"));',
          '',
          "v1's limit above a container's view ignored"),
    Fault('M4', 'src/platform/linux/proc_texts.cpp',
          'return *kilobytes > UINT64_MAX / KIB ? UINT64_MAX : *kilobytes * KIB;',
          'return *kilobytes * KIB;',
          'a kB figure beyond 2^54 wraps'),
    Fault('M5', 'src/memory_guard/compute_fractal.cpp',
          '            need.frees += alsoFrees();\n',
          '            static_cast<void>(alsoFrees);\n',
          'the old terrain a new size frees not counted'),
    Fault('M6', 'src/memory_guard/weighing.cpp',
          '    if (!fitsUnder(net, ADDRESS_SPACE_MARGIN, figures.addressSpaceRemaining)) {',
          '    if (false) {',
          'the address space left not weighed'),
    Fault('M7', 'src/memory_guard/compute_fractal.cpp',
          '    state.maxIterations = oldCap;\n',
          '',
          'a refused cap is kept in the record'),
    Fault('M8', 'src/memory_guard/grid_cost.cpp',
          'return n < 2 ? 0 : 2 * n * (n - 1) - 2 * flatCells + 6 * runs;',
          'return n < 2 ? 0 : 2 * n * (n - 1) - 2 * flatCells + 4 * runs;',
          "the terrain's vertices miscounted: a run's closing pair left out"),
    Fault('M9', 'src/app/window_memory.cpp',
          'std::max(threads.processors, 1u) + DRIVER_OWN_THREADS;',
          '1u + DRIVER_OWN_THREADS;',
          "the window weighed as if for one processor, whatever the machine has"),
    Fault('M10', 'src/platform/linux/system_figures.cpp',
          '            figures.defaultStackBytes = stackBytes;\n',
          '',
          "the driver's thread stacks counted as nothing"),
    Fault('E1', 'src/render/terrain_mesh.cpp',
          '    std::array<float, MAX_ITERATIONS + 1> greyOfHeight; // indexed by height, 0..maxIterations\n    std::array<float, MAX_ITERATIONS + 1> yOfHeight;\n',
          '    std::array<float, MAX_ITERATIONS> greyOfHeight; // indexed by height, 0..maxIterations\n    std::array<float, MAX_ITERATIONS> yOfHeight;\n',
          'the terrain tables one entry short: room for the cap, not cap + 1'),
    Fault('E2', 'src/fractal/kernel/escape_kernel.cpp',
          'return HWY_DYNAMIC_DISPATCH(ComputeHeightsOfRectangle)(',
          'return HWY_STATIC_DISPATCH(ComputeHeightsOfRectangle)(',
          'the kernel dispatched statically, to the baseline target'),
    Fault('E3', 'src/platform/linux/grid_pages.cpp',
          'munmap(memory, pagedBytes(bytes));',
          'munmap(memory, pagedBytes(bytes) / 2);',
          "a grid's pages given back with half their length"),
    Fault('E4', 'src/platform/linux/grid_pages.cpp',
          '        madvise(memory, paged, MADV_POPULATE_WRITE);\n',
          '        if (madvise(memory, paged, MADV_POPULATE_WRITE) != 0) {\n            munmap(memory, paged);\n            return nullptr;\n        }\n',
          'a grid refused where the kernel cannot populate it in one call (before Linux 5.14)'),
    Fault('E5', 'src/platform/linux/process.cpp',
          '    mallopt(M_ARENA_MAX, 1);\n',
          '',
          'the one-arena allocator setting dropped'),
    Fault('E6', 'src/fractal/flat_cells.cpp',
          '    flags[n - 1] = 0;\n    // Counted while the row is still in the cache.\n    return countRow(flags, n);\n',
          '    // Counted while the row is still in the cache.\n    const FlatRuns counted = countRow(flags, n);\n    flags[n - 1] = 0;\n    return counted;\n',
          "a row's flat runs counted before its last flag is written"),
    Fault('E7', 'src/memory_guard/compute_fractal.cpp',
          '    if (!fitsOrSays(asked, {terrainBytes(gridSize, runs), heldGridBytes(state)},\n                    [&state] { return heldTerrainBytes(state); })) {\n        return false;\n    }\n',
          '    static_cast<void>(runs);\n',
          "a new size's terrain not weighed"),
    Fault('W1', 'src/render/display.cpp',
          '    if (projectionSet) {\n        display();\n    }\n',
          '    display();\n',
          'input before the first reshape draws a frame without a projection'),
    Fault('W2', 'src/input/camera_trig.cpp',
          'constexpr int SERIES_TERMS = 16;',
          'constexpr int SERIES_TERMS = 7;',
          "the camera's series cut short to double precision: no longer correctly rounded"),
    Fault('W3', 'src/input/camera_trig.cpp',
          '    r = add(r, {-(n * PIO2_3), 0.0});\n    const DoubleDouble last = twoProduct(n, PIO2_4);\n    return add(r, {-last.hi, -last.lo});',
          '    return r;',
          "the camera's reduction by pi/2 with two parts, as in double precision"),
]

# Unit-level binaries a fault in each folder can reach, with their filters.
UNIT = 'tests/vellacor_unit_tests'
EVENTS = 'fuzz/vellacor_event_sequence_test'
KERNEL = 'tests/vellacor_kernel_tests'
ALLOCATION = 'tests/vellacor_allocation_tests'
SYSTEM = 'tests/vellacor_system_tests'
BINARIES = {
    'state': [(UNIT, '*'), (EVENTS, '*'), (KERNEL, '*')],
    'platform': [(UNIT, '*'), (EVENTS, '*'), (SYSTEM, '*')],
    'fractal': [(UNIT, '*'), (EVENTS, '*'), (KERNEL, '*'), (ALLOCATION, '*')],
    'render': [(UNIT, '*'), (EVENTS, '*')],
    'input': [(UNIT, '*'), (EVENTS, '*')],
    'app': [(UNIT, '*'), (EVENTS, '*')],
    'memory_guard': [(UNIT, '*'), (EVENTS, '*'), (ALLOCATION, '*')],
}


def run(cmd, cwd, timeout):
    try:
        done = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=timeout)
        return done.returncode, done.stdout + done.stderr
    except subprocess.TimeoutExpired:
        return 'timeout', ''


def failed_tests(build, binary, gtest_filter):
    rc, log = run([os.path.join(build, binary), '--gtest_filter=' + gtest_filter, '--gtest_brief=1'], build, 600)
    names = sorted(set(re.findall(r'\[  FAILED  \] ([\w./]+)', log)))
    if rc != 0 and not names:
        names = [f'{os.path.basename(binary)} ({rc})']
    return names


def prepare(work):
    tree = os.path.join(work, 'tree')
    files = subprocess.run(['git', 'ls-files', '-z'], cwd=ROOT, capture_output=True, check=True).stdout
    for name in filter(None, files.decode().split('\0')):
        target = os.path.join(tree, name)
        source = os.path.join(ROOT, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if not os.path.exists(target) or open(source, 'rb').read() != open(target, 'rb').read():
            shutil.copy(source, target)  # a fresh mtime, so that the build sees it
    build = os.path.join(tree, 'build', 'test')
    subprocess.run(['cmake', '--preset', 'test'], cwd=tree, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(['cmake', '--build', build, '--parallel', '2'], check=True, stdout=subprocess.DEVNULL)
    return tree, build


def stale_faults(faults, root):
    """The faults whose text does not occur exactly once in their file."""
    stale = []
    for fault in faults:
        path = os.path.join(root, fault.path)
        found = open(path).read().count(fault.old) if os.path.exists(path) else 0
        if found != 1:
            stale.append(f'{fault.id} ({fault.path}): its text occurs {found} times')
    return stale


def try_fault(fault, tree, build, e2e):
    path = os.path.join(tree, fault.path)
    original = open(path).read()
    open(path, 'w').write(original.replace(fault.old, fault.new))
    try:
        rc, log = run(['cmake', '--build', build, '--parallel', '2'], tree, 1800)
        if rc != 0:
            return 'does not build', [log[-600:]]
        caught = []
        for binary, gtest_filter in BINARIES[fault.path.split('/')[1]]:
            caught += failed_tests(build, binary, gtest_filter)
        if caught or not e2e:
            return ('caught' if caught else 'survived'), caught
        rc, log = run(['ctest', '--test-dir', build, '-L', 'e2e', '--output-on-failure'], tree, 900)
        if rc == 0:
            return 'survived', []
        notes = [line.strip() for line in log.splitlines() if re.search(r'Error|FAIL:|expected', line)]
        return 'caught end to end (check the messages)', notes[:6]
    finally:
        open(path, 'w').write(original)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--e2e', action='store_true', help='run the end-to-end suite for unit-level survivors')
    parser.add_argument('--check', action='store_true', help='only check that every fault still applies')
    parser.add_argument('--work', default=os.path.join(ROOT, 'build', 'faults'))
    parser.add_argument('ids', nargs='*')
    args = parser.parse_args()
    chosen = [f for f in FAULTS if not args.ids or f.id in args.ids]
    stale = stale_faults(chosen, ROOT)
    if stale:
        print('These faults no longer match the code; bring their text up to date:\n  ' + '\n  '.join(stale),
              file=sys.stderr)
        return 2
    if args.check:
        print(f'all {len(chosen)} faults apply')
        return 0
    tree, build = prepare(args.work)
    caught = observable = 0
    unbuilt = []
    # Grouped by file, so that restoring one file and planting in the next
    # rebuild together.
    for fault in sorted(chosen, key=lambda f: f.path):
        start = time.time()
        outcome, detail = try_fault(fault, tree, build, args.e2e)
        if outcome == 'does not build':
            unbuilt.append(fault.id)
        elif fault.equivalent is None:
            observable += 1
            caught += outcome != 'survived'
        label = outcome + (f' (equivalent: {fault.equivalent})' if fault.equivalent else '')
        print(f'{fault.id:4} {fault.path:30} {fault.what}\n     {label}, {time.time() - start:.0f} s', flush=True)
        for line in detail:
            print('       ' + line, flush=True)
    print(f'\n{caught} of {observable} observable faults caught')
    if unbuilt:
        # A fault that breaks the build tests nothing: its text needs mending.
        print(f'these faults do not build: {" ".join(unbuilt)}')
    return 0 if caught == observable and not unbuilt else 1


if __name__ == '__main__':
    sys.exit(main())
