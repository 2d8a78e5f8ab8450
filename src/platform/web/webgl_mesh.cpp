// WebGL 2 buffers and the one shader program the lists are drawn with.
#include "platform/web/webgl_mesh.h"

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdio>

namespace {

// The vertex shader passes colour and edge weights through to be interpolated; only the first
// three of a vertex's four weight bytes are read.
const char* const VERTEX_SHADER = R"(#version 300 es
uniform mat4 modelViewProjection;
in vec3 position;
in vec3 colour;
in vec3 edgeWeights;
out vec3 fragmentColour;
out vec3 fragmentEdges;
void main() {
    gl_Position = modelViewProjection * vec4(position, 1.0);
    fragmentColour = colour;
    fragmentEdges = edgeWeights;
}
)";

// A face drawn as lines keeps the fragments within a pixel of an edge
// whose weight falls to 0 there; a quad's diagonal has no such weight.
const char* const FRAGMENT_SHADER = R"(#version 300 es
precision highp float;
uniform bool frontFacesAsLines;
uniform bool backFacesAsLines;
in vec3 fragmentColour;
in vec3 fragmentEdges;
out vec4 pixel;
void main() {
    bool asLines = gl_FrontFacing ? frontFacesAsLines : backFacesAsLines;
    if (asLines && all(greaterThanEqual(fragmentEdges, fwidth(fragmentEdges)))) {
        discard;
    }
    pixel = vec4(fragmentColour, 1.0);
}
)";

// These locations are bound before linking in readyProgram and reused by describeVertex, so the
// two must stay in step.
enum Attribute : GLuint { POSITION = 0, COLOUR = 1, EDGE_WEIGHTS = 2 };

// A program of 0 means it is not yet built; each location stays -1 until the program is linked.
struct MeshProgram {
    GLuint program = 0;
    GLint modelViewProjection = -1;
    GLint frontFacesAsLines = -1;
    GLint backFacesAsLines = -1;
};

MeshProgram meshProgram;

// A failed compile is only reported on stderr, with at most 1023 characters of log, and the shader
// is returned anyway.
GLuint compiledShader(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "vellacor: shader not compiled: %s\n", log);
    }
    return shader;
}

// Made on the first draw, when the window's context exists.
const MeshProgram& readyProgram()
{
    if (meshProgram.program != 0) {
        return meshProgram;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, compiledShader(GL_VERTEX_SHADER, VERTEX_SHADER));
    glAttachShader(program, compiledShader(GL_FRAGMENT_SHADER, FRAGMENT_SHADER));
    // Attribute bindings take effect only at link time, so they must come before glLinkProgram.
    glBindAttribLocation(program, POSITION, "position");
    glBindAttribLocation(program, COLOUR, "colour");
    glBindAttribLocation(program, EDGE_WEIGHTS, "edgeWeights");
    glLinkProgram(program);
    meshProgram = {program, glGetUniformLocation(program, "modelViewProjection"),
                   glGetUniformLocation(program, "frontFacesAsLines"),
                   glGetUniformLocation(program, "backFacesAsLines")};
    return meshProgram;
}

// The whole buffer is sized once with no data, then filled chunk by chunk at a running offset, so
// the chunks are never joined in the heap. Example: 300000 indices in a 1 MiB chunk (262144 used)
// and a 2 MiB chunk (37856 used) give a 1200000-byte buffer, with copies at offsets 0 and 1048576.
template <typename Item>
GLuint filledBuffer(GLenum target, const ChunkedItems<Item>& items)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(items.count * sizeof(Item)), nullptr, GL_STATIC_DRAW);
    GLintptr offset = 0;
    for (const Chunk<Item>& chunk : items.chunks) {
        const auto bytes = static_cast<GLsizeiptr>(chunk.used * sizeof(Item));
        glBufferSubData(target, offset, bytes, chunk.items.get());
        offset += bytes;
    }
    return buffer;
}

// Must run while the vertex array and the array buffer are bound, so the pointers are stored in
// the vertex array. The stride is 28 bytes, and weights are normalised bytes: 255 reads as 1.0.
void describeVertex()
{
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(POSITION);
    glVertexAttribPointer(POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(COLOUR);
    glVertexAttribPointer(COLOUR, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, colour)));
    glEnableVertexAttribArray(EDGE_WEIGHTS);
    glVertexAttribPointer(EDGE_WEIGHTS, 3, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, edgeWeights)));
}

} // namespace

UploadedMesh uploadMesh(const RecordedMesh& mesh)
{
    UploadedMesh uploaded;
    // An incomplete or empty mesh gives all zeros, which drawMesh skips by indexCount and
    // releaseMesh skips by vertexArray.
    if (mesh.incomplete || mesh.indices.count == 0) {
        return uploaded;
    }
    glGenVertexArrays(1, &uploaded.vertexArray);
    glBindVertexArray(uploaded.vertexArray);
    uploaded.vertexBuffer = filledBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    describeVertex();
    // The element buffer is bound while the vertex array is bound, so the array keeps it;
    // unbinding the array next stops later binds from changing it.
    uploaded.indexBuffer = filledBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    glBindVertexArray(0);
    uploaded.indexCount = mesh.indices.count;
    return uploaded;
}

void releaseMesh(UploadedMesh& mesh)
{
    if (mesh.vertexArray != 0) {
        glDeleteVertexArrays(1, &mesh.vertexArray);
        glDeleteBuffers(1, &mesh.vertexBuffer);
        glDeleteBuffers(1, &mesh.indexBuffer);
    }
    // Zeroing makes a second release or a later draw of the same mesh do nothing.
    mesh = UploadedMesh{};
}

void drawMesh(const UploadedMesh& mesh, const std::array<float, 16>& modelViewProjection, FacesAsLines asLines)
{
    if (mesh.indexCount == 0) {
        return;
    }
    const MeshProgram& program = readyProgram();
    glUseProgram(program.program);
    glUniformMatrix4fv(program.modelViewProjection, 1, GL_FALSE, modelViewProjection.data());
    glUniform1i(program.frontFacesAsLines, asLines.front ? 1 : 0);
    glUniform1i(program.backFacesAsLines, asLines.back ? 1 : 0);
    glBindVertexArray(mesh.vertexArray);
    // Index 0xFFFFFFFF with unsigned int indices ends one strip and starts the next, because WebGL
    // 2 always restarts primitives at that index.
    glDrawElements(GL_TRIANGLE_STRIP, static_cast<GLsizei>(mesh.indexCount), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}
