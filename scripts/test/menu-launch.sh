#!/usr/bin/env bash
# Usage: scripts/test/menu-launch.sh ROOT
#
# Starts the viewer as a desktop menu starts the menu entry of the package
# unpacked under ROOT: the entry asks for a terminal (Terminal=true), so the
# desktop runs its command in a terminal emulator, `xterm -e COMMAND`, with
# the package's programs on the PATH. In a private Xvfb, it waits for the
# window titled "Vellacor" to show the sky, quits it with Escape and checks
# that the terminal showed the banner and the usage text (xterm's log of
# what it displayed). Needs Xvfb, xdotool, ImageMagick and xterm; package.sh
# installs them.
set -euo pipefail
root=$1
desktop=$root/usr/share/applications/org.vellacor.vellacor.desktop

fail() {
  echo "menu-launch: FAILED: $*" >&2
  exit 1
}

grep -qx 'Terminal=true' "$desktop" || fail "the menu entry opens no terminal: the usage text would be lost"
command=$(sed -n 's/^Exec=//p' "$desktop")
[[ $command != *%* ]] || fail "the entry's command takes arguments: $command"

scratch=$(mktemp -d)
xvfb_pid=
terminal_pid=
cleanup() {
  [ -n "$terminal_pid" ] && kill "$terminal_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
source "$(dirname "$0")/private-display.sh"

start_private_display "$scratch"

# The entry's command word for word, as the desktop hands it to the
# terminal; the package's /usr/bin stands in for the system's.
# shellcheck disable=SC2086
PATH=$root/usr/bin:$PATH xterm -l -lf "$scratch/terminal.log" -e $command >/dev/null 2>&1 &
terminal_pid=$!

# xdotool matches names regardless of case, and the terminal is titled
# after the command, "vellacor": the viewer's window is the one whose name
# is exactly "Vellacor".
window=
viewer_window() {
  kill -0 "$terminal_pid" 2>/dev/null || fail "the terminal closed before the window showed"
  local id
  for id in $(xdotool search --onlyvisible --name '^Vellacor$' 2>/dev/null); do
    if [ "$(xdotool getwindowname "$id")" = Vellacor ]; then
      window=$id
      return 0
    fi
  done
  return 1
}
wait_for 60 "the window titled Vellacor" viewer_window
# The clear colour, sky blue (10, 192, 245), at the window's top-left corner
# once the first frame is drawn.
sky() {
  [ "$(import -silent -window "$window" -crop 1x1+2+2 -depth 8 txt:- 2>/dev/null | grep -o '#0AC0F5')" = '#0AC0F5' ]
}
wait_for 60 "the window's first frame" sky
xdotool mousemove --window "$window" 256 256 key Escape
terminal_closed() { ! kill -0 "$terminal_pid" 2>/dev/null; }
wait_for 60 "the terminal to close with the program" terminal_closed
wait "$terminal_pid" 2>/dev/null || true
terminal_pid=

tr -d '\r' <"$scratch/terminal.log" >"$scratch/shown"
[ "$(head -n 1 "$scratch/shown")" = Vellacor ] || fail "the terminal showed: $(cat "$scratch/shown")"
grep -qx 'Escape exits the program' "$scratch/shown" || fail "the terminal showed: $(cat "$scratch/shown")"
[ "$(wc -l <"$scratch/shown")" -eq 13 ] || fail "the terminal showed: $(cat "$scratch/shown")"
echo "menu-launch: the menu entry opened a terminal with the usage text and the window, which Escape closed"
