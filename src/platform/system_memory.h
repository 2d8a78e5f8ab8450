// The memory figures of the running process, read from /proc and /sys.
#pragma once

#include "platform/memory_figures.h"

// MemAvailable and the remaining cgroup limit, read now. Files that are
// missing or unreadable give no figure.
MemoryFigures readSystemMemoryFigures();

// The processors online and the default stack size of a new thread.
ThreadFigures readThreadFigures();
