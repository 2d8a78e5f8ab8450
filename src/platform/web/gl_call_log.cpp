// The log of the program's GL calls, kept in the heap as text until the
// page reads it (vellacorPage.glCalls in page.js). Whether calls are logged
// is the page's to say (gl_call_log_page.cpp).
#include "platform/web/gl_call_log.h"

#include <emscripten.h>

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string callLog;

void appendField(const char* format, auto value)
{
    char field[24];
    const int length = std::snprintf(field, sizeof field, format, value);
    callLog.append(field, static_cast<std::size_t>(length));
}

} // namespace

void appendGlCall(const char* name, std::initializer_list<long long> integers)
{
    callLog += name;
    for (long long value : integers) {
        appendField(" %lld", value);
    }
    callLog += '\n';
}

void appendGlFloatCall(const char* name, std::initializer_list<float> floats)
{
    callLog += name;
    for (float value : floats) {
        appendField(" %08" PRIx32, std::bit_cast<std::uint32_t>(value));
    }
    callLog += '\n';
}

void appendGlDoubleCall(const char* name, const double* doubles, int count)
{
    callLog += name;
    for (int i = 0; i < count; ++i) {
        appendField(" %016" PRIx64, std::bit_cast<std::uint64_t>(doubles[i]));
    }
    callLog += '\n';
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* vellacorGlCalls()
{
    return callLog.c_str();
}
