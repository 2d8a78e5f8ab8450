// What the stand-in records of the toolkit's start-up calls, for the file of
// each platform that defines their entry points (gl_stand_in_<platform>.cpp):
// their names and arguments differ by platform, the record does not.
#pragma once

// Records glutInit with its argument vector, and the exit function the
// toolkit was handed where the platform hands one (nullptr where not).
void recordGlutInit(int* argc, char** argv, const void* exitFunction);

// Records glutCreateWindow with its title and the exit function as above;
// returns the window's number.
int recordCreateWindow(const char* title, const void* exitFunction);
