// The text the viewer writes to standard output at start-up, which the
// start-up tests of every platform compare what was written with.
#pragma once

inline constexpr const char* CONSOLE_TEXT =
    "Vellacor\n"
    "Programmed by Tarnesk\n"
    "\n"
    "Usage:\n"
    "Arrow keys move the viewpoint\n"
    "Use the mouse to rotate the viewpoint\n"
    "'+'/'-' increases/decreases the polygon resolution by 2x\n"
    "'w' switches between wireframe and solid polygons\n"
    "'i' inverts the height of the fractal\n"
    "'c' inverts the colors\n"
    "'m' cycles though the various shading modes\n"
    "'1'/'2' increase/decrease the maximum number of iterations used for calculating the fractal\n"
    "Escape exits the program\n";
