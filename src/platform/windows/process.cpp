// The process's settings on Windows. Its heap is one for all threads
// already, and it has no address-space limit that idle reservations of the
// driver's threads could use up; what it settles is DISPLAY.
#include "platform/process.h"

#include <cstdlib>

void settleProcess()
{
    // DISPLAY names an X server; Windows has no use for it, but an X11
    // session sets it for the Unix side of Wine, and shells that run X
    // programs on Windows set it too. freeglut takes it as the name of a
    // Windows display device: glutInit hands it to CreateDC, which fails,
    // and freeglut warns on standard error that the screen size may be
    // wrong. Removed from the C runtime's environment (and with it the
    // process's), it reaches no Windows call. Wine's X11 driver reads
    // DISPLAY from the Unix environment, which this leaves as it is, and
    // the processes Wine starts later get it from there too.
    _putenv("DISPLAY=");
}
