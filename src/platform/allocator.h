// How the C library's allocator serves the process.
#pragma once

// Settles the allocator before any thread starts: one arena for every
// thread. Each further thread would otherwise reserve a large arena of its
// own, which counts against an address-space limit (`ulimit -v`) although
// it holds almost nothing: the GL driver's threads would take the room the
// grids and the terrain need.
void settleAllocator();
