#!/usr/bin/env bash
# Usage: scripts/windows/wine-run.sh [--display] [PROGRAM.exe [ARGUMENT...]]
#
# Runs a Windows program of the Windows build under Wine (Debian's wine and
# wine64), in the build's own Wine prefix, build/windows/wine-prefix (or
# WINEPREFIX when set), made on first use; with no program it only makes
# the prefix, which takes a while: the test discovery gives a program a few
# seconds only. CMake names this script as the emulator of the Windows
# build, so ctest and the test discovery run the tests through it. Wine's
# own messages are off (WINEDEBUG=-all) unless WINEDEBUG is set. The program
# runs without an X display, unless --display lets Wine use the caller's
# DISPLAY (the end-to-end tests run it in their own Xvfb).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/../../build/windows/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: their installers would ask to download them. No
# debugger on a crash: Wine's message names the fault, and the program ends
# at once instead of waiting in a debugger that has no one to talk to.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}
if [ "${1:-}" = --display ]; then
  shift
else
  unset DISPLAY
fi

# The prefix is made once, under a lock: the build runs two test
# discoveries at a time, and both may find it missing.
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1
    wineserver --wait
  fi
) 9>"$WINEPREFIX.lock"

[ $# -gt 0 ] || exit 0
exec wine "$@"
