// Display lists and begin/end blocks on WebGL. WebGL draws only from
// buffers, so each block is taken apart as its vertices come: a triangle
// strip stays a strip, a quad becomes a strip of its two triangles, and
// both go to the mesh of the list being compiled, or of the block alone
// outside a list, drawn at its end. glCallList draws the list's buffers.
#include "platform/web/gl_call_log.h"
#include "platform/web/gl_matrices.h"
#include "platform/web/gl_polygon_mode.h"
#include "platform/web/recorded_mesh.h"
#include "platform/web/webgl_mesh.h"

#include <GL/gl.h>

#include <map>

namespace {

struct BlockState {
    GLenum primitive = 0;
    bool open = false;
    std::uint32_t verticesInBlock = 0;
    std::uint32_t firstOfQuad = 0; // the index of the current quad's first vertex
    float colour[3] = {1.0f, 1.0f, 1.0f};
};

struct ListState {
    std::map<GLuint, UploadedMesh> compiled;
    RecordedMesh recording; // the list being compiled, or an open block's
    GLuint recordingName = 0;
    GLenum recordingMode = 0;
};

BlockState block;
ListState lists;

// A strip vertex gets corner (k mod 3): any three in a row are a triangle
// whose corners each have their own weight, so all three edges show.
void stripEdgeWeights(std::uint8_t* weights, std::uint32_t k)
{
    weights[k % 3] = 255;
}

// A quad's corners, drawn as the strip 0, 1, 3, 2, whose diagonal 1-3 no
// weight falls to 0 along: only the four sides show as lines.
void quadEdgeWeights(std::uint8_t* weights, std::uint32_t corner)
{
    static const std::uint8_t CORNERS[4][3] = {{0, 0, 255}, {0, 255, 255}, {0, 0, 255}, {255, 0, 255}};
    for (int i = 0; i < 3; ++i) {
        weights[i] = CORNERS[corner][i];
    }
}

void closeQuad()
{
    static const std::uint32_t STRIP_ORDER[4] = {0, 1, 3, 2};
    for (std::uint32_t corner : STRIP_ORDER) {
        appendIndex(lists.recording, block.firstOfQuad + corner);
    }
    appendIndex(lists.recording, STRIP_RESTART);
}

bool compilingList()
{
    return lists.recordingName != 0;
}

void executeRecording()
{
    UploadedMesh mesh = uploadMesh(lists.recording);
    drawMesh(mesh, modelViewProjection(), facesAsLines());
    releaseMesh(mesh);
}

} // namespace

void glBegin(GLenum mode)
{
    logGlCall("glBegin", {mode});
    block = BlockState{mode, true, 0, 0, {block.colour[0], block.colour[1], block.colour[2]}};
}

void glColor3f(GLfloat red, GLfloat green, GLfloat blue)
{
    logGlFloatCall("glColor3f", {red, green, blue});
    block.colour[0] = red, block.colour[1] = green, block.colour[2] = blue;
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    logGlFloatCall("glVertex3f", {x, y, z});
    if (!block.open) {
        return;
    }
    MeshVertex vertex{{x, y, z}, {block.colour[0], block.colour[1], block.colour[2]}, {0, 0, 0, 0}};
    const auto index = static_cast<std::uint32_t>(lists.recording.vertices.count);
    const std::uint32_t k = block.verticesInBlock++;
    if (block.primitive == GL_QUADS) {
        quadEdgeWeights(vertex.edgeWeights, k % 4);
        block.firstOfQuad = k % 4 == 0 ? index : block.firstOfQuad;
    } else {
        stripEdgeWeights(vertex.edgeWeights, k);
    }
    appendVertex(lists.recording, vertex);
    if (block.primitive == GL_QUADS && k % 4 == 3) {
        closeQuad();
    } else if (block.primitive == GL_TRIANGLE_STRIP) {
        appendIndex(lists.recording, index);
    }
}

void glEnd()
{
    logGlCall("glEnd");
    block.open = false;
    if (block.primitive == GL_TRIANGLE_STRIP) {
        appendIndex(lists.recording, STRIP_RESTART);
    }
    if (!compilingList()) {
        executeRecording();
        lists.recording = RecordedMesh{};
    }
}

void glNewList(GLuint list, GLenum mode)
{
    logGlCall("glNewList", {list, mode});
    lists.recording = RecordedMesh{};
    lists.recordingName = list;
    lists.recordingMode = mode;
}

void glEndList()
{
    logGlCall("glEndList");
    UploadedMesh& mesh = lists.compiled[lists.recordingName];
    releaseMesh(mesh);
    mesh = uploadMesh(lists.recording);
    // The heap's copy goes as soon as WebGL holds the list.
    lists.recording = RecordedMesh{};
    lists.recordingName = 0;
    if (lists.recordingMode == GL_COMPILE_AND_EXECUTE) {
        drawMesh(mesh, modelViewProjection(), facesAsLines());
    }
}

void glCallList(GLuint list)
{
    logGlCall("glCallList", {list});
    const auto found = lists.compiled.find(list);
    if (found != lists.compiled.end()) {
        drawMesh(found->second, modelViewProjection(), facesAsLines());
    }
}

void glDeleteLists(GLuint list, GLsizei range)
{
    logGlCall("glDeleteLists", {list, range});
    for (GLsizei i = 0; i < range; ++i) {
        const auto found = lists.compiled.find(list + static_cast<GLuint>(i));
        if (found != lists.compiled.end()) {
            releaseMesh(found->second);
            lists.compiled.erase(found);
        }
    }
}
