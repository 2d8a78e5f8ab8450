// The terrain mesh through the recording GL stand-in: the call stream, the
// counts at the default grid, the shapes of flat runs, the exact
// single-precision values of greys and coordinates, and the per-call tables
// against per-vertex formulas.
#include "computed_grid.h"
#include "fractal/flat_cells.h"
#include "memory_guard/compute_fractal.h"
#include "recorded_geometry.h"
#include "render/terrain_mesh.h"
#include "state/viewer_state.h"
#include "terrain_mesh_per_vertex.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <ios>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct MeshCounts {
    std::size_t strips = 0, quads = 0, stripVertices = 0, quadVertices = 0;
};

// Tallies strips and quads separately. A primitive of any other mode fails the test and is left
// out of every total.
MeshCounts countMesh(const std::vector<RecordedPrimitive>& primitives)
{
    MeshCounts counts;
    for (const RecordedPrimitive& p : primitives) {
        if (p.mode == GL_TRIANGLE_STRIP) {
            ++counts.strips;
            counts.stripVertices += p.vertices.size();
        } else if (p.mode == GL_QUADS) {
            ++counts.quads;
            counts.quadVertices += p.vertices.size();
        } else {
            ADD_FAILURE() << "primitive of mode " << p.mode;
        }
    }
    return counts;
}

std::vector<RecordedPrimitive> emitMesh(const ViewerState& state, int shadingMode, bool colorsInverted)
{
    clearRecordedCalls();
    drawTerrain(state, shadingMode, colorsInverted);
    return recordedPrimitives();
}

// At grid 128 and cap 25, both height conventions, all three shading modes and both colour
// directions must give the same shape. There are 1118 − 991 = 127 more strips than quads, one per
// row of cells in a 128-sample grid, and 991 × 4 = 3964 quad vertices.
TEST(TerrainMesh, DefaultGridCountsInEveryVariantAndConvention)
{
    for (bool heightInverted : {false, true}) {
        const ViewerState state = computedGrid(128, 25, heightInverted);
        for (int mode : {SHADE_LINEAR, SHADE_SQRT, SHADE_SQRT_FROM_CAP}) {
            for (bool colorsInverted : {false, true}) {
                const MeshCounts counts = countMesh(emitMesh(state, mode, colorsInverted));
                EXPECT_EQ(counts.strips, 1118u);
                EXPECT_EQ(counts.quads, 991u);
                EXPECT_EQ(counts.stripVertices, 9882u);
                EXPECT_EQ(counts.quadVertices, 3964u);
            }
        }
    }
}

// Walks the raw call stream with a nesting depth. glBegin must find depth 0 and raise it to 1,
// glEnd must find 1 and lower it to 0, and colours and vertices must fall at depth 1. ASSERT stops
// at the first break.
TEST(TerrainMesh, CallsOnlyPrimitiveEntryPointsAndClosesEveryPrimitive)
{
    const ViewerState state = computedGrid(128, 25);
    clearRecordedCalls();
    drawTerrain(state, SHADE_LINEAR, true);
    const std::set<std::string> allowed = {"glBegin", "glEnd", "glColor3f", "glVertex3f"};
    int depth = 0;
    for (const GlCall& call : recordedCalls()) {
        ASSERT_TRUE(allowed.count(call.name)) << call.name;
        if (std::strcmp(call.name, "glBegin") == 0) {
            ASSERT_EQ(depth++, 0) << "glBegin inside a primitive";
        } else if (std::strcmp(call.name, "glEnd") == 0) {
            ASSERT_EQ(depth--, 1) << "glEnd without glBegin";
        } else {
            ASSERT_EQ(depth, 1) << call.name << " outside a primitive";
        }
    }
    // A depth of 0 after the walk means the last primitive was closed.
    EXPECT_EQ(depth, 0);
}

// Grids of 0 and 1 samples have no cell, so not even an empty glBegin/glEnd pair may appear.
TEST(TerrainMesh, SmallGridsEmitNothing)
{
    ViewerState state;
    for (int n : {0, 1}) {
        state.gridSize = n;
        // fillGrid replaces the storage, giving n * n entries: none for 0 and one for 1.
        fillGrid<std::uint16_t>(state.heights, static_cast<std::size_t>(n * n), 0);
        fillGrid<std::uint8_t>(state.flatCells, static_cast<std::size_t>(n * n), 0);
        clearRecordedCalls();
        drawTerrain(state, SHADE_SQRT, false);
        EXPECT_TRUE(recordedCalls().empty()) << "N = " << n;
    }
}

// An 8 x 8 grid of distinct heights in which the given cells of row 0 are
// made flat; no other cell is. Each run of adjacent cells gets its own
// height, 70 for the first, so separate runs stay apart.
ViewerState rowFixture(std::vector<int> flatCellsOfRowZero)
{
    ViewerState state;
    state.gridSize = 8;
    state.maxIterations = 75;
    fillGrid<std::uint16_t>(state.heights, 64, 0);
    // Heights 0..63 in row-major order, so the run heights from 70 up never equal any other
    // sample.
    for (std::size_t k = 0; k < 64; ++k) {
        state.heights.values[k] = static_cast<std::uint16_t>(k);
    }
    // previous starts at -2, so the first cell never counts as a continuation and bumps runHeight
    // to 70. For example, {1, 3} gives cell 1 height 70 and cell 3 height 71, because 3 ≠ 1 + 1.
    std::uint16_t runHeight = 69;
    int previous = -2;
    for (int cell : flatCellsOfRowZero) {
        if (cell != previous + 1) {
            ++runHeight;
        }
        previous = cell;
        // In this 8-wide row-major grid, cell c of row 0 has its corners at c, c + 1 (row 0) and c
        // + 8, c + 9 (row 1).
        for (std::size_t corner : {0u, 1u, 8u, 9u}) {
            state.heights.values[static_cast<std::size_t>(cell) + corner] = runHeight;
        }
    }
    // The mask must exist and be zeroed before findFlatCellsOf writes into it. Its returned runs
    // are not used here.
    fillGrid<std::uint8_t>(state.flatCells, 64, 0);
    findFlatCellsOf(state);
    return state;
}

// name labels failures, flatCells feeds rowFixture, and primitiveSizes holds the expected vertex
// counts of row 0's first primitives.
struct RowShape {
    const char* name;
    std::vector<int> flatCells;
    std::vector<std::size_t> primitiveSizes; // row 0's primitives, strips and quads alternating
};

// Each strip vertex pair is one column. Cells 2..4 span columns 2..5, giving a strip over columns
// 0..2 (6 vertices), a quad (4) and a strip over columns 5..7 (6). A run at either end leaves a
// one-pair strip of 2 vertices, which is still emitted.
TEST(TerrainMesh, FlatRunsCutTheRowStrip)
{
    const RowShape shapes[] = {
        {"no flat cell", {}, {16}},
        {"cells 2 to 4 flat", {2, 3, 4}, {6, 4, 6}},
        {"run from column 0", {0, 1}, {2, 4, 12}},
        {"run to the last cell", {5, 6}, {12, 4, 2}},
        {"runs around one non-flat cell", {1, 3}, {4, 4, 4, 4, 8}},
        {"whole row flat", {0, 1, 2, 3, 4, 5, 6}, {2, 4, 2}},
    };
    for (const RowShape& shape : shapes) {
        const ViewerState state = rowFixture(shape.flatCells);
        const std::vector<RecordedPrimitive> primitives = emitMesh(state, SHADE_SQRT_FROM_CAP, false);
        std::vector<std::size_t> sizes;
        // Only the first primitiveSizes.size() primitives belong to row 0; rows 1..6 follow them.
        for (const RecordedPrimitive& p : primitives) {
            sizes.push_back(p.vertices.size());
            if (sizes.size() == shape.primitiveSizes.size()) {
                break;
            }
        }
        EXPECT_EQ(sizes, shape.primitiveSizes) << shape.name;
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            // Even positions are strips and odd positions are quads, so a row both starts and ends
            // with a strip.
            EXPECT_EQ(primitives[k].mode, k % 2 == 0 ? GL_TRIANGLE_STRIP : GL_QUADS) << shape.name;
        }
        // Every row strip ends with the pair of the last column.
        const RecordedPrimitive& last = primitives[sizes.size() - 1];
        EXPECT_EQ(last.vertices.back().x, 7.0f) << shape.name;
    }
}

// Cells 2..4 flat in row 0, at run height 70 with cap 75.
TEST(TerrainMesh, WorkedRowOfEight)
{
    const ViewerState state = rowFixture({2, 3, 4});
    const std::vector<RecordedPrimitive> p = emitMesh(state, SHADE_SQRT_FROM_CAP, false);
    ASSERT_GE(p.size(), 3u);
    // Strip 0 covers columns 0..2, each pair giving row 0 (z 0) before row 1 (z 1).
    const float xs[] = {0, 0, 1, 1, 2, 2};
    const float zs[] = {0, 1, 0, 1, 0, 1};
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(p[0].vertices[k].x, xs[k]);
        EXPECT_EQ(p[0].vertices[k].z, zs[k]);
    }
    // The quad spans x from 1.98 to 5.02 and z from -0.02 to 1.02, counter-clockwise from above.
    const RecordedVertex corners[] = {
        {1.98f, 1.4f, -0.02f, 0}, {1.98f, 1.4f, 1.02f, 0}, {5.02f, 1.4f, 1.02f, 0}, {5.02f, 1.4f, -0.02f, 0}};
    // All four quad corners share one grey, taken from the run height 70 rather than from each
    // corner.
    const float quadGrey = vertexGrey(70, 75, shadingDivisor(75), SHADE_SQRT_FROM_CAP, false);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(p[1].vertices[k].x, corners[k].x) << "corner " << k + 1;
        EXPECT_EQ(p[1].vertices[k].y, corners[k].y) << "corner " << k + 1;
        EXPECT_EQ(p[1].vertices[k].z, corners[k].z) << "corner " << k + 1;
        EXPECT_EQ(p[1].vertices[k].grey, quadGrey);
    }
    // The strip after the run resumes at column 5, the run's far edge.
    EXPECT_EQ(p[2].vertices.front().x, 5.0f);
    EXPECT_EQ(p[2].vertices.back().x, 7.0f);
    // Vertex pairs carry their own heights: row 0 above row 1.
    EXPECT_EQ(p[0].vertices[2].y, vertexHeight(1));
    EXPECT_EQ(p[0].vertices[3].y, vertexHeight(9));
}

// Cells 5 and 6 reach column 7, yet the quad's far corners still take the 0.02 margin, 7 + 0.02 =
// 7.02. A 2-vertex strip of column 7 then follows.
TEST(TerrainMesh, RunToTheLastCellEndsBeyondTheLastColumn)
{
    const std::vector<RecordedPrimitive> p = emitMesh(rowFixture({5, 6}), SHADE_LINEAR, false);
    EXPECT_EQ(p[1].vertices[2].x, 7.02f);
    EXPECT_EQ(p[1].vertices[3].x, 7.02f);
}

TEST(TerrainMesh, InvertedLinearOverlapsRowsAndDrawsTrapezoids)
{
    ViewerState state = rowFixture({2, 3, 4});
    // Move the run to row 3 so the offsets are seen away from z = 0.
    fillGrid<std::uint16_t>(state.heights, 64, 0);
    for (std::size_t k = 0; k < 64; ++k) {
        state.heights.values[k] = static_cast<std::uint16_t>(k);
    }
    for (std::size_t cell : {26u, 27u, 28u}) {
        for (std::size_t corner : {0u, 1u, 8u, 9u}) {
            state.heights.values[cell + corner] = 70;
        }
    }
    findFlatCellsOf(state);
    // Linear shading with colours inverted is the case with overlap. Strip pairs move out by 0.01
    // (2.99 and 4.01), and the quad's first corners take 0.02 (2.98 and 4.02) while its last two
    // stay on the grid lines at 4.0 and 3.0.
    const std::vector<RecordedPrimitive> p = emitMesh(state, SHADE_LINEAR, true);
    // Rows 0..2 are plain strips; row 3 starts at primitive 3.
    const RecordedPrimitive& strip = p[3];
    EXPECT_EQ(strip.vertices[0].z, 2.99f);
    EXPECT_EQ(strip.vertices[1].z, 4.01f);
    EXPECT_EQ(strip.vertices[4].z, 3.0f) << "the pair closing a strip before a run has no overlap";
    EXPECT_EQ(strip.vertices[5].z, 4.0f);
    const RecordedPrimitive& quad = p[4];
    const float quadZ[] = {2.98f, 4.02f, 4.0f, 3.0f};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(quad.vertices[k].z, quadZ[k]) << "corner " << k + 1;
    }
    // Every other variant keeps plain pairs and margins on all four corners.
    const std::vector<RecordedPrimitive> plain = emitMesh(state, SHADE_LINEAR, false);
    EXPECT_EQ(plain[3].vertices[0].z, 3.0f);
    EXPECT_EQ(plain[3].vertices[1].z, 4.0f);
    EXPECT_EQ(plain[4].vertices[2].z, 4.02f);
    EXPECT_EQ(plain[4].vertices[3].z, 2.98f);
}

TEST(TerrainMesh, HeightIsTheRoundedDoubleProduct)
{
    // vertexHeight(5) is the float nearest 0.1, which a product formed in float misses by one
    // step. So the height is formed in double and rounded to float once.
    EXPECT_EQ(vertexHeight(5), 0.1f);
    const float singlePrecisionProduct = 0.02f * 5.0f;
    EXPECT_LT(singlePrecisionProduct, vertexHeight(5)) << "a float product gives the next smaller float";
    EXPECT_EQ(vertexHeight(0), 0.0f);
}

TEST(TerrainMesh, GreysAtTheEnds)
{
    // With a cap whose square root is exact, both ends are exactly black and white.
    for (int mode : {SHADE_LINEAR, SHADE_SQRT, SHADE_SQRT_FROM_CAP}) {
        // The square root of 25 is exact, so the divisor adds no error at either end.
        const float s = shadingDivisor(25);
        EXPECT_EQ(vertexGrey(0, 25, s, mode, false), 0.0f) << "mode " << mode;
        EXPECT_EQ(vertexGrey(25, 25, s, mode, false), 1.0f) << "mode " << mode;
        EXPECT_EQ(vertexGrey(0, 25, s, mode, true), 1.0f) << "mode " << mode;
        EXPECT_EQ(vertexGrey(25, 25, s, mode, true), 0.0f) << "mode " << mode;
    }
    // Otherwise the single-precision divisor leaves a trace, passed on unclamped.
    const float at50 = vertexGrey(0, 50, shadingDivisor(50), SHADE_SQRT_FROM_CAP, false);
    EXPECT_LT(at50, 0.0f);
    EXPECT_NEAR(at50, -2.6e-10, 0.05e-10);
    const float at75 = vertexGrey(0, 75, shadingDivisor(75), SHADE_SQRT_FROM_CAP, false);
    EXPECT_NEAR(at75, 5.1e-8, 0.05e-8);
    // These mid-range greys land on exact single-precision values, so EXPECT_EQ rather than a
    // tolerance is used.
    EXPECT_EQ(vertexGrey(12, 25, shadingDivisor(25), SHADE_LINEAR, false), 0.48f);
    EXPECT_EQ(vertexGrey(16, 25, shadingDivisor(25), SHADE_SQRT, false), 0.8f);
    EXPECT_EQ(vertexGrey(16, 25, shadingDivisor(25), SHADE_SQRT_FROM_CAP, true), 0.6f);
}

TEST(TerrainMesh, EmittedGreysFollowTheVariant)
{
    // Cap 50, so y at sample (0, 0) is 50 × 0.02 = 1.0.
    const ViewerState state = computedGrid(128, 50);
    for (int mode : {SHADE_LINEAR, SHADE_SQRT, SHADE_SQRT_FROM_CAP}) {
        for (bool inverted : {false, true}) {
            const std::vector<RecordedPrimitive> p = emitMesh(state, mode, inverted);
            // The first vertex is sample (0, 0), at height 50.
            EXPECT_EQ(p[0].vertices[0].grey, vertexGrey(50, 50, shadingDivisor(50), mode, inverted));
            EXPECT_EQ(p[0].vertices[0].y, 1.0f);
        }
    }
}

// The draw function is passed in so that both walks run under the same clear-then-record steps.
// The calls are returned by copy, so the next clear leaves them intact.
std::vector<GlCall> recordedMesh(void (*draw)(const ViewerState&, int, bool), const ViewerState& state, int shadingMode,
                                 bool colorsInverted)
{
    clearRecordedCalls();
    draw(state, shadingMode, colorsInverted);
    return recordedCalls();
}

::testing::AssertionResult sameCallStream(const std::vector<GlCall>& expected, const std::vector<GlCall>& actual)
{
    // Checks the length first, so that the element loop never reads past either stream.
    if (expected.size() != actual.size()) {
        return ::testing::AssertionFailure() << expected.size() << " calls expected, " << actual.size() << " made";
    }
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const GlCall& e = expected[k];
        const GlCall& a = actual[k];
        // The argument bytes are compared with memcmp, so every bit must match: a one-unit
        // rounding difference fails. argCount is compared first, so memcmp reads only counts both
        // calls share.
        const bool sameArgs = e.argCount == a.argCount &&
                              std::memcmp(e.args, a.args, sizeof(double) * static_cast<std::size_t>(e.argCount)) == 0;
        if (std::strcmp(e.name, a.name) != 0 || !sameArgs) {
            ::testing::AssertionResult failure = ::testing::AssertionFailure();
            // Hexfloat prints each argument with all its bits, making a one-unit difference
            // visible in the failure.
            failure << "call " << k << ": expected " << e.name << std::hexfloat;
            for (int n = 0; n < e.argCount; ++n) {
                failure << ' ' << e.args[n];
            }
            failure << ", got " << a.name;
            for (int n = 0; n < a.argCount; ++n) {
                failure << ' ' << a.args[n];
            }
            return failure;
        }
    }
    return ::testing::AssertionSuccess();
}

// The walk with its per-call tables emits exactly the call stream of the walk
// that forms every grey, y and z at its vertex: the same calls, in the same
// order, with the same bits in every argument.
// At the highest cap the tables hold every height up to 65,525: the
// set's inside at 0 and the first escapes at the cap both reach their ends.
TEST(TerrainMesh, TablesGiveTheCallStreamOfPerVertexFormulas)
{
    // Three grid and cap pairs, the last at the highest cap MAX_ITERATIONS. Each is run under both
    // height conventions.
    for (auto [gridSize, maxIterations] : {std::pair{128, 25}, std::pair{256, 75}, std::pair{128, MAX_ITERATIONS}}) {
        for (bool heightInverted : {false, true}) {
            ViewerState state;
            state.gridSize = gridSize;
            state.maxIterations = maxIterations;
            state.heightInverted = heightInverted;
            computeFractal(state, state.gridSize, state.maxIterations);
            for (int mode : {SHADE_LINEAR, SHADE_SQRT, SHADE_SQRT_FROM_CAP}) {
                for (bool colorsInverted : {false, true}) {
                    SCOPED_TRACE("grid " + std::to_string(gridSize) + ", cap " + std::to_string(maxIterations) +
                                 ", mode " + std::to_string(mode) + (colorsInverted ? ", colours inverted" : "") +
                                 (heightInverted ? ", heights inverted" : ""));
                    const std::vector<GlCall> formulas =
                        recordedMesh(drawTerrainPerVertex, state, mode, colorsInverted);
                    // Formulas are recorded before tables. Each recordedMesh clears first, so the
                    // two streams do not mix.
                    const std::vector<GlCall> tables = recordedMesh(drawTerrain, state, mode, colorsInverted);
                    EXPECT_TRUE(sameCallStream(formulas, tables));
                }
            }
        }
    }
}

} // namespace
