// Settings of the process itself, made once at the start of main.
#pragma once

// Settles the process before any thread starts and before the toolkit is
// initialised. On Linux: one allocator arena for every thread. Each further
// thread would otherwise reserve a large arena of its own, which counts
// against an address-space limit (`ulimit -v`) although it holds almost
// nothing: the GL driver's threads would take the room the grids and the
// terrain need. On Windows: no DISPLAY in the environment, which the toolkit
// would take for a Windows display device.
void settleProcess();
