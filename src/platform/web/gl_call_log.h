// The program's GL calls, logged when the page is opened with
// "?log-gl-calls": one line a call, its name and its arguments exactly
// (integers in decimal, floats and doubles as the hexadecimal of their
// bits), so that a test can compare them call for call with the desktop
// program's. Without it every entry point pays one test of a flag.
#pragma once

#include <initializer_list>

extern const bool glCallsLogged;

// The lines logged so far; exported, for the page.
extern "C" const char* vellacorGlCalls();

void appendGlCall(const char* name, std::initializer_list<long long> integers);
void appendGlFloatCall(const char* name, std::initializer_list<float> floats);
void appendGlDoubleCall(const char* name, const double* doubles, int count);

inline void logGlCall(const char* name, std::initializer_list<long long> integers = {})
{
    if (glCallsLogged) {
        appendGlCall(name, integers);
    }
}

inline void logGlFloatCall(const char* name, std::initializer_list<float> floats)
{
    if (glCallsLogged) {
        appendGlFloatCall(name, floats);
    }
}

inline void logGlDoubleCall(const char* name, const double* doubles, int count)
{
    if (glCallsLogged) {
        appendGlDoubleCall(name, doubles, count);
    }
}
