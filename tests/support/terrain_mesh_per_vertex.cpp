// Terrain walk with per-vertex formulas, written straight from the mesh's
// description: nothing is looked up, everything is computed where it is
// passed.
#include "terrain_mesh_per_vertex.h"

#include "render/terrain_mesh.h"
#include "state/viewer_state.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

namespace {

// The colour is set before the vertex because glColor3f applies to the vertices that follow it.
void emitFormulaVertex(const ViewerState& state, float divisor, int shadingMode, bool colorsInverted, int height,
                       double x, double z)
{
    const float grey = vertexGrey(height, state.maxIterations, divisor, shadingMode, colorsInverted);
    glColor3f(grey, grey, grey);
    glVertex3f(static_cast<float>(x), vertexHeight(height), static_cast<float>(z));
}

} // namespace

void drawTerrainPerVertex(const ViewerState& state, int shadingMode, bool colorsInverted)
{
    // Linear shading needs no divisor, so shadingDivisor is not called for it.
    const float divisor = shadingMode == SHADE_LINEAR ? 0.0f : shadingDivisor(state.maxIterations);
    const std::size_t n = static_cast<std::size_t>(state.gridSize);
    // Fewer than two sample rows leave no strip to draw.
    if (n < 2) {
        return;
    }
    // With linear inverted shading, each strip reaches 0.01 beyond its rows in z, and a quad's
    // closing edge stays on the row bounds instead of overhanging by 0.02.
    const bool overlapping = shadingMode == SHADE_LINEAR && colorsInverted;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double row = static_cast<double>(i);
        // Strip i joins height rows i and i + 1, and flags gives row i's flag for each column.
        const std::uint16_t* top = state.heights.values.get() + i * n;
        const std::uint16_t* bottom = top + n;
        const std::uint8_t* flags = state.flatCells.values.get() + i * n;
        glBegin(GL_TRIANGLE_STRIP);
        for (std::size_t j = 0; j < n; ++j) {
            // A flagged column first closes the strip at that column. A flat quad at top[j]'s
            // height then covers the whole run of flagged columns, and a fresh strip is opened.
            if (flags[j] == 1) {
                const double start = static_cast<double>(j);
                emitFormulaVertex(state, divisor, shadingMode, colorsInverted, top[j], start, row);
                emitFormulaVertex(state, divisor, shadingMode, colorsInverted, bottom[j], start, row + 1.0);
                glEnd();
                glBegin(GL_QUADS);
                const int height = top[j];
                const float grey = vertexGrey(height, state.maxIterations, divisor, shadingMode, colorsInverted);
                const float y = vertexHeight(height);
                glColor3f(grey, grey, grey);
                glVertex3f(static_cast<float>(start - 0.02), y, static_cast<float>(row - 0.02));
                glVertex3f(static_cast<float>(start - 0.02), y, static_cast<float>(row + 1.02));
                // j moves past the run, so end is the column where the run stops. Flags 0, 1, 1, 0
                // give a quad from x 0.98 to 3.02, and the strip resumes at column 3.
                while (j < n && flags[j] == 1) {
                    ++j;
                }
                const double end = static_cast<double>(j);
                glVertex3f(static_cast<float>(end + 0.02), y, static_cast<float>(overlapping ? row + 1.0 : row + 1.02));
                glVertex3f(static_cast<float>(end + 0.02), y, static_cast<float>(overlapping ? row : row - 0.02));
                glEnd();
                glBegin(GL_TRIANGLE_STRIP);
            }
            const double x = static_cast<double>(j);
            emitFormulaVertex(state, divisor, shadingMode, colorsInverted, top[j], x, overlapping ? row - 0.01 : row);
            emitFormulaVertex(state, divisor, shadingMode, colorsInverted, bottom[j], x,
                              overlapping ? row + 1.01 : row + 1.0);
        }
        // Each row closes its own strip, so every glBegin, including the one reopened after a
        // quad, has its glEnd.
        glEnd();
    }
}
