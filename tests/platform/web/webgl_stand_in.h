// Stands in for the WebGL side of the browser's GL (webgl_mesh.h) in the
// tests of its display lists and begin/end blocks: every mesh handed over
// is kept as it was recorded, and every draw and release is logged, so that
// the lists' recording is tested without a browser.
#pragma once

#include "platform/web/recorded_mesh.h"
#include "platform/web/webgl_mesh.h"

#include <array>
#include <cstdint>
#include <vector>

struct UploadedCopy {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    bool incomplete = false;
};

struct StandInDraw {
    unsigned mesh; // UploadedMesh::vertexArray of the mesh drawn: 1 + its upload's index
    std::array<float, 16> modelViewProjection;
    FacesAsLines asLines;
};

struct WebGLStandIn {
    std::vector<UploadedCopy> uploads;
    std::vector<StandInDraw> draws;
    std::vector<unsigned> releases; // vertexArray of each mesh released
};

extern WebGLStandIn webglStandIn;
