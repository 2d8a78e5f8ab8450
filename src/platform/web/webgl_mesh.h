// A recorded list handed to WebGL 2, and drawn from there: the one place
// that speaks WebGL itself.
#pragma once

#include "platform/web/gl_polygon_mode.h"
#include "platform/web/recorded_mesh.h"

#include <array>
#include <cstddef>

struct UploadedMesh {
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    std::size_t indexCount = 0;
};

// The mesh copied into WebGL buffers; the recording may be dropped after.
UploadedMesh uploadMesh(const RecordedMesh& mesh);

void releaseMesh(UploadedMesh& mesh);

// Draws the mesh with the product of the projection and model-view matrices
// (column-major, as GL stores them). The faces set in `asLines` show only
// their outlines, as polygon mode GL_LINE draws them; the others are filled.
void drawMesh(const UploadedMesh& mesh, const std::array<float, 16>& modelViewProjection, FacesAsLines asLines);
