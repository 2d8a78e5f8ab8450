// The WebGL stand-in: uploads kept whole, draws and releases logged.
#include "webgl_stand_in.h"

#include "platform/web/gl_call_log.h"

WebGLStandIn webglStandIn;

// The tests read the GL call log, as the page does when asked for it.
const bool glCallsLogged = true;

namespace {

template <typename Item>
std::vector<Item> flattened(const ChunkedItems<Item>& items)
{
    std::vector<Item> all;
    for (const Chunk<Item>& chunk : items.chunks) {
        all.insert(all.end(), chunk.items.get(), chunk.items.get() + chunk.used);
    }
    return all;
}

} // namespace

UploadedMesh uploadMesh(const RecordedMesh& mesh)
{
    webglStandIn.uploads.push_back({flattened(mesh.vertices), flattened(mesh.indices), mesh.incomplete});
    const auto id = static_cast<unsigned>(webglStandIn.uploads.size());
    return UploadedMesh{id, id, id, mesh.incomplete ? 0 : mesh.indices.count};
}

void releaseMesh(UploadedMesh& mesh)
{
    if (mesh.vertexArray != 0) {
        webglStandIn.releases.push_back(mesh.vertexArray);
    }
    mesh = UploadedMesh{};
}

void drawMesh(const UploadedMesh& mesh, const std::array<float, 16>& modelViewProjection, FacesAsLines asLines)
{
    webglStandIn.draws.push_back({mesh.vertexArray, modelViewProjection, asLines});
}
