// The fixed-function state that WebGL lacks and the lists' drawing reads.
#pragma once

// Which faces glPolygonMode set to GL_LINE. GL_POINT is drawn as GL_FILL:
// nothing here asks for it.
struct FacesAsLines {
    bool front = false;
    bool back = false;
};

FacesAsLines facesAsLines();
