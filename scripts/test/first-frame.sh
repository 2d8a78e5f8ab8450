#!/usr/bin/env bash
# Usage: scripts/test/first-frame.sh PROGRAM [ARCHITECTURE]
#
# Runs an installed or packaged viewer in a private Xvfb up to its first
# frame, checks its console text, quits it with Escape and expects status 0.
# The toolkit probe of the end-to-end tests (tests/e2e/glut_probe.cpp),
# compiled here, is preloaded into the program and logs the frame. A program
# of another Debian ARCHITECTURE (default: this machine's) runs under
# qemu-user, with that architecture's cross compiler building the probe.
# Needs Xvfb, xdotool and the compiler; the callers install them.
set -euo pipefail
cd "$(dirname "$0")/../.."
program=$1
arch=${2:-$(dpkg --print-architecture)}

fail() {
  echo "first-frame: FAILED: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
xvfb_pid=
viewer_pid=
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
source scripts/test/private-display.sh

if [ "$arch" = "$(dpkg --print-architecture)" ]; then
  compiler=g++
  emulator=()
  first_frame_timeout=60
else
  compiler=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)-g++
  emulator=("qemu-$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_CPU 2>/dev/null)")
  first_frame_timeout=180
fi
"$compiler" -shared -fPIC -O1 -o "$scratch/probe.so" tests/e2e/glut_probe.cpp -ldl

start_private_display "$scratch"

# The probe is preloaded into the program only, never into the emulator.
if [ ${#emulator[@]} -eq 0 ]; then
  launch=(env "LD_PRELOAD=$scratch/probe.so" "$program")
else
  launch=("${emulator[@]}" -E "LD_PRELOAD=$scratch/probe.so" "$program")
fi
VELLACOR_PROBE_LOG=$scratch/probe.log "${launch[@]}" >"$scratch/stdout" 2>"$scratch/stderr" </dev/null &
viewer_pid=$!
first_frame() {
  kill -0 "$viewer_pid" 2>/dev/null || fail "$program ended: $(cat "$scratch/stderr")"
  grep -qx 'frame 1' "$scratch/probe.log" 2>/dev/null
}
wait_for "$first_frame_timeout" "the first frame of $program" first_frame
[ "$(head -n 1 "$scratch/stdout")" = Vellacor ] || fail "console: $(cat "$scratch/stdout")"
[ "$(wc -l <"$scratch/stdout")" -eq 13 ] || fail "console: $(cat "$scratch/stdout")"

window=$(xdotool search --name '^Vellacor$' | head -n 1)
[ -n "$window" ] || fail "no window titled Vellacor"
xdotool mousemove --window "$window" 256 256 key Escape
exited() { ! kill -0 "$viewer_pid" 2>/dev/null; }
wait_for 60 "$program to end on Escape" exited
status=0
wait "$viewer_pid" || status=$?
viewer_pid=
[ "$status" -eq 0 ] || fail "$program ended with status $status on Escape"
echo "first-frame: $program drew its first frame and ended with status 0 on Escape"
