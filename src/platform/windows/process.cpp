// The process's settings on Windows: none. Its heap is one for all threads
// already, and it has no address-space limit that idle reservations of the
// driver's threads could use up.
#include "platform/process.h"

void settleProcess()
{
}
