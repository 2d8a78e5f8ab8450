// The process's settings in the browser: one thread, one heap and no
// environment that the toolkit reads, so there is nothing to settle.
#include "platform/process.h"

void settleProcess()
{
}
