// Vellacor: an escape-time fractal shown as a terrain to fly over.
#include "app/startup.h"
#include "platform/allocator.h"

int main(int argc, char** argv)
{
    settleAllocator();
    return runViewer(argc, argv);
}
