// The fixed-function matrices, kept as desktop GL keeps them: in float, each
// call multiplying the current matrix as Mesa's matrix code does, so that
// the same calls give the same matrices.
#pragma once

#include <array>

using Matrix4 = std::array<float, 16>; // column-major, as GL stores it

// The current matrix multiplied on the right by `factor`.
void multiplyCurrentMatrix(const Matrix4& factor);

// The projection times the model-view matrix, which the vertices go through.
Matrix4 modelViewProjection();
