// Whether the program logs its GL calls: as the page says, read once
// before main.
#include "platform/web/gl_call_log.h"

#include <emscripten.h>

namespace {

bool pageAsksForTheLog()
{
    return EM_ASM_INT({ return vellacorPage.logsGlCalls ? 1 : 0; }) != 0;
}

} // namespace

const bool glCallsLogged = pageAsksForTheLog();
