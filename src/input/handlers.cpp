// Input callbacks.
#include "input/handlers.h"

#include "input/camera.h"
#include "input/key_commands.h"
#include "render/display.h"
#include "state/viewer_state.h"

#include <GL/gl.h>

#include <cstdlib>

// Escape ends the process before the table is consulted; every other key, with a command or
// without, still leads to a redraw.
void keyboard(unsigned char key, int /*x*/, int /*y*/)
{
    if (key == ESCAPE_KEY) {
        std::exit(0);
    }
    if (const KeyCommand* command = findKeyCommand(key)) {
        command->apply(viewer);
        if (command->setsPolygonMode) {
            // Read after apply, so the front-face mode follows the new wireframe flag.
            glPolygonMode(GL_FRONT, viewer.wireframe ? GL_LINE : GL_FILL);
        }
    }
    displayAfterInput();
}

void specialKey(int key, int /*x*/, int /*y*/)
{
    moveCamera(viewer, key);
    displayAfterInput();
}

void passiveMotion(int x, int y)
{
    turnCamera(viewer, x, y);
    displayAfterInput();
}

// Button presses change nothing; only the pointer's motion turns the view.
void mouseButton(int /*button*/, int /*buttonState*/, int /*x*/, int /*y*/)
{
}
