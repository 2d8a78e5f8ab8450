// Vellacor: an escape-time fractal shown as a terrain to fly over.
#include "app/startup.h"
#include "platform/process.h"

int main(int argc, char** argv)
{
    settleProcess();
    return runViewer(argc, argv);
}
