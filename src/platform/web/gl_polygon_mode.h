// The fixed-function state that WebGL lacks and the lists' drawing reads.
#pragma once

// Whether glPolygonMode set front faces to GL_LINE.
bool frontFacesAsLines();
