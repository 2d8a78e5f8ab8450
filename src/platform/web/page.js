// The page around the program: its console, the window's canvas, the end of
// the program, and Emscripten's GLUT mended where it differs from freeglut.
// vellacorPage.log holds every line written, every frame, every input
// callback (once it has returned) and the exit, in order, for whoever
// watches the page (the end-to-end tests do).
var vellacorPage = {
  log: [],
  frames: 0,
  hasEnded: false,
  // Whether the program logs its GL calls (gl_call_log.h), as the page's
  // address asks; they are read with glCalls() while it runs.
  logsGlCalls: /[?&]log-gl-calls(&|$)/.test(location.search),

  glCalls: function () {
    return UTF8ToString(_vellacorGlCalls());
  },

  write: function (stream, text) {
    vellacorPage.log.push({ stream: stream, text: text });
    document.getElementById('console').textContent += text + '\n';
  },

  frameDrawn: function () {
    vellacorPage.frames += 1;
    vellacorPage.log.push({ frame: vellacorPage.frames });
    if (vellacorPage.frames === 1) {
      vellacorPage.say('Running.');
    }
  },

  say: function (text) {
    document.getElementById('status').textContent = text;
  },

  ended: function (status) {
    vellacorPage.hasEnded = true;
    vellacorPage.log.push({ exit: status });
    vellacorPage.say('The program has ended (status ' + status + ').');
  },
};
window.vellacorPage = vellacorPage;

Module.canvas = document.getElementById('canvas');
Module.print = function (text) { vellacorPage.write('stdout', text); };
Module.printErr = function (text) { vellacorPage.write('stderr', text); };
// Every end of the program passes here: exit() in main or in a callback,
// and a return from main. The page holds the runtime alive for GLUT (see
// below), so the runtime is ended here, as exit() ends the process on the
// desktop: the exit functions run and the output is flushed.
Module.quit = function (status, toThrow) {
  if (!runtimeExited) {
    runtimeKeepaliveCounter = 0;
    exitRuntime();
  }
  ABORT = true;
  vellacorPage.ended(status);
  throw toThrow;
};
Module.onAbort = function (what) {
  vellacorPage.log.push({ abort: String(what) });
  vellacorPage.say('The program has stopped: ' + what);
};

// Calls a callback GLUT holds (an index into the module's function table),
// and logs the call once it has returned, after the frames it drew. exit()
// in it ends the program by throwing ExitStatus, which ends here.
function vellacorCall(name, index, args) {
  var callback = typeof getWasmTableEntry === 'function' ? getWasmTableEntry(index) : wasmTable.get(index);
  try {
    callback.apply(null, args);
  } catch (e) {
    if (!(e instanceof ExitStatus)) {
      throw e;
    }
  }
  vellacorPage.log.push({ call: name, args: args });
}

// Keys as freeglut delivers them: a key that types a character gives that
// character (in either case, whatever the layout), the keys freeglut
// reports as characters give theirs, and the rest go to the special
// callback with GLUT's numbers (the arrows among them).
var VELLACOR_CHARACTER_KEYS = { Backspace: 8, Tab: 9, Enter: 13, Escape: 27, Delete: 127 };

function vellacorKeyCharacter(event) {
  if (event.ctrlKey || event.altKey || event.metaKey) {
    return null;
  }
  if (event.key.length === 1 && event.key.charCodeAt(0) < 256) {
    return event.key.charCodeAt(0);
  }
  return VELLACOR_CHARACTER_KEYS.hasOwnProperty(event.key) ? VELLACOR_CHARACTER_KEYS[event.key] : null;
}

function vellacorKeydown(event) {
  var character = vellacorKeyCharacter(event);
  var special = character === null ? GLUT.getSpecialKey(event.keyCode) : null;
  var callback = character !== null ? GLUT.keyboardFunc : special !== null ? GLUT.specialFunc : 0;
  if (callback) {
    event.preventDefault();
    GLUT.saveModifiers(event);
    vellacorCall(character !== null ? 'keyboard' : 'special', callback,
                 [character !== null ? character : special, Browser.mouseX, Browser.mouseY]);
  }
}

// Motion with the pointer's position after the move (GLUT 3.1.6 hands over
// the one before it).
function vellacorMousemove(event) {
  var lastX = Browser.mouseX;
  var lastY = Browser.mouseY;
  Browser.calculateMouseEvent(event);
  if (Browser.mouseX === lastX && Browser.mouseY === lastY) {
    return;
  }
  var passive = GLUT.buttons === 0 && event.target === Module.canvas;
  var callback = passive ? GLUT.passiveMotionFunc : GLUT.buttons !== 0 ? GLUT.motionFunc : 0;
  if (callback) {
    event.preventDefault();
    GLUT.saveModifiers(event);
    vellacorCall(passive ? 'passiveMotion' : 'motion', callback, [Browser.mouseX, Browser.mouseY]);
  }
}

// Releasing a key calls the release callbacks, which the program has none
// of, and draws no frame (GLUT 3.1.6 asks for one on every release;
// freeglut does not).
function vellacorKeyup(event) {
  var callback = GLUT.keyboardUpFunc || GLUT.specialUpFunc;
  if (callback) {
    var character = vellacorKeyCharacter(event);
    var key = character !== null ? character : GLUT.getSpecialKey(event.keyCode);
    var up = character !== null ? GLUT.keyboardUpFunc : GLUT.specialUpFunc;
    if (up && key !== null) {
      event.preventDefault();
      vellacorCall(character !== null ? 'keyboardUp' : 'specialUp', up, [key, Browser.mouseX, Browser.mouseY]);
    }
  }
}

// The window's title is the page's, as it is the window's on the desktop
// (GLUT 3.1.6 leaves the title it is given unused). Replaced before the
// module is instantiated, which takes GLUT's functions by these names.
var vellacorCreateWindow = _glutCreateWindow;
_glutCreateWindow = function (title) {
  document.title = UTF8ToString(title);
  return vellacorCreateWindow(title);
};

// Before main: glutInit registers GLUT's handlers by these names. GLUT's
// main loop holds nothing that keeps the runtime alive, which would then
// end after the first frame: the page holds it until the program exits.
Module.preRun = (Module.preRun || []).concat(function () {
  runtimeKeepaliveCounter += 1;
  GLUT.onKeydown = vellacorKeydown;
  GLUT.onKeyup = vellacorKeyup;
  GLUT.onMousemove = vellacorMousemove;
  vellacorPage.say('Computing the first grid...');
});
