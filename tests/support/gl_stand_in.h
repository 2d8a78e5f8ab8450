// One stand-in for the GL, GLU and GLUT entry points the viewer calls,
// linked in place of the real libraries by the unit tests, the event-sequence
// checks and their fuzzer, and the benchmarks. It works in one of three
// modes:
// - Record: every call is logged with its exact arguments, so tests can check
//   call order and compare values bit for bit without a window, and counted.
// - Count: every call is counted and checked, nothing logged, for meshes too
//   large to keep call by call and for long event sequences.
// - Nothing: every call returns at once, so a benchmark times the walk that
//   makes the calls and no driver.
// In Record and Count the stand-in also keeps the first call made where GL
// does not allow it: between glBegin and glEnd only colours and vertices,
// primitives and lists neither nested nor ended before they were begun.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class GlStandInMode { Record, Count, Nothing };

void setGlStandInMode(GlStandInMode mode);

struct GlCall {
    const char* name; // the entry point, e.g. "glVertex3f"
    int argCount;
    double args[4];       // numeric arguments; floats widen exactly
    const void* callback; // the function registered by a glut*Func call; for glutInit and
                          // glutCreateWindow, the exit function handed to the toolkit (Windows)
    std::string text;     // the window title, or glutInit's argument vector joined by spaces
};

// The logged calls, and their names, in order.
const std::vector<GlCall>& recordedCalls();
std::vector<std::string> recordedNames();

// Calls of one entry point seen since the last clear, logged or not.
std::size_t callCount(const char* name);

// Whether a glBegin or a glNewList is open now.
bool insidePrimitive();
bool compilingList();

// The first call made where GL does not allow it, or nullptr.
const char* glMisuse();

// Forgets the log, the counts, the open primitive and list, and any misuse;
// the mode stays.
void clearRecordedCalls();
