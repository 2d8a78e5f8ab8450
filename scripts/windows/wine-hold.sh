#!/usr/bin/env bash
# Usage: source scripts/windows/wine-hold.sh; holdWine; ...; releaseWine
#
# Keeps one Wine server, with its services, up while many Windows programs
# run one after another or side by side (the unit tests under ctest). Left
# to itself the server shuts down when its last program ends, and a program
# that starts in that moment fails with "wine client error: recvmsg:
# Connection reset by peer"; and the services that a test's program would
# start again would keep ctest's output pipe open after the test ends. So a
# Windows console waiting for a line that never comes holds the server, and
# the services start under it, detached from any test's output. Releasing
# ends every Wine process of the prefix, so that none outlives the step.
wine_hold_prefix=${WINEPREFIX:-$PWD/build/windows/wine-prefix}

holdWine() {
  local fifo=$wine_hold_prefix.hold
  rm -f "$fifo"
  mkfifo "$fifo"
  WINEPREFIX=$wine_hold_prefix scripts/windows/wine-run.sh cmd.exe /c "set /p line=" <"$fifo" >/dev/null 2>&1 &
  wine_holder=$!
  # The one writer of the pipe, which never writes: the console waits.
  sleep infinity >"$fifo" &
  wine_hold_writer=$!
  # A program run to its end under the same server: once it returns, the
  # server and the services are up, started with no test's output.
  WINEPREFIX=$wine_hold_prefix scripts/windows/wine-run.sh cmd.exe /c exit </dev/null >/dev/null 2>&1
}

releaseWine() {
  WINEPREFIX=$wine_hold_prefix wineserver -k || true
  WINEPREFIX=$wine_hold_prefix wineserver --wait || true
  kill "$wine_hold_writer" 2>/dev/null || true
  wait "$wine_holder" "$wine_hold_writer" 2>/dev/null || true
  rm -f "$wine_hold_prefix.hold"
}
