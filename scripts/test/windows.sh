#!/usr/bin/env bash
# On an x86-64 Debian host: builds the program and the unit tests for 64-bit
# Windows with Debian's mingw-w64 compilers in build/windows, checks the
# Windows program for fused multiply-add instructions, and under Wine, in
# the build's own prefix (build/windows/wine-prefix, made once by
# scripts/windows/wine-run.sh), runs the unit tests and checks that the
# program starts. The kernel's tests run every instruction set it is
# compiled for that the processor has, as in the native build. Last, end to
# end: the real vellacor.exe under Wine, each run in its own Xvfb, beside the
# Linux program of the test build (tests/e2e/test_windows.py).
#
# The Windows libraries (freeglut, Highway, GoogleTest, Google Benchmark)
# are built once from Debian's source packages into build/windows-deps by
# scripts/windows/build-deps.sh, and reused while its recipe holds; none of
# it is needed to build or run the viewer. VELLACOR_SKIP_WINDOWS=1 leaves
# the whole step out. Each part says how long it took.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ -n "${VELLACOR_SKIP_WINDOWS:-}" ]; then
  echo "Windows tests: skipped (VELLACOR_SKIP_WINDOWS is set)"
  exit 0
fi
host=$(dpkg --print-architecture)
if [ "$host" != amd64 ]; then
  echo "Windows tests: skipped on a $host host (they cross-build from amd64 and run under Wine)"
  exit 0
fi

source scripts/packages.sh
packages=(
  cmake make python3                   # the build, and scripts/apt-sources.py
  g++-mingw-w64-x86-64-posix           # x86_64-w64-mingw32-g++-posix, with binutils and mingw-w64's headers and libraries
  dpkg-dev                             # dpkg-source: apt-get source unpacks the libraries' sources with it
  wine wine64                          # runs the Windows tests
  # The end-to-end tests: the Linux program and the probe of the test build
  # to compare with, and the tools that drive and watch both.
  "${viewer_packages[@]}" libgtest-dev libbenchmark-dev
  xvfb xdotool apitrace x11-utils imagemagick
)
scripts/install-missing.sh "${packages[@]}"

# Runs a part of the step and says how long it took.
timed() {
  local what=$1 start=$SECONDS
  shift
  "$@"
  echo "Windows tests: $what took $((SECONDS - start)) s"
}

build=build/windows
jobs=$(nproc)

# Whatever happens, no Wine process of the step outlives it: a service left
# running would hold the caller's output open.
endWine() {
  local prefix
  for prefix in "$PWD/$build/wine-prefix" "$PWD/$build/package-test-prefix"; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  done
}
trap endWine EXIT
timed "the libraries" scripts/windows/build-deps.sh
timed "configuring" cmake --preset windows
timed "building" cmake --build --preset windows --parallel "$jobs"

# Before the first ctest, which lists the tests of each program under Wine.
timed "making the Wine prefix" scripts/windows/wine-run.sh

# The Windows program, read with x86_64-w64-mingw32-objdump.
ctest --test-dir "$build" --output-on-failure -L disassembly
# One Wine server held up for all the unit tests (scripts/windows/wine-hold.sh).
source scripts/windows/wine-hold.sh
holdWine
timed "the unit tests under Wine" ctest --preset windows --parallel "$jobs"
releaseWine

# --- the Windows packages ------------------------------------------------------
# The zip and the installer made with cpack and checked; the installer
# installs, runs and uninstalls the program under Wine in a prefix of its
# own, with a display of its own (scripts/test/windows-package.sh).
timed "the packages" scripts/test/windows-package.sh "$build"
# --- end of the Windows packages ------------------------------------------------

# It loads and gets as far as the toolkit, which, with no display for Wine
# (wine-run.sh runs without one), cannot make the window and ends it.
if said=$(scripts/windows/wine-run.sh "$build/vellacor.exe" 2>&1) || ! grep -q 'Failed to create a window' <<<"$said"; then
  echo "the Windows program did not reach the toolkit:" >&2
  echo "$said" >&2
  exit 1
fi
echo "the Windows program starts and reaches the toolkit"

# Wine's server for the prefix ends a few seconds after its last program;
# wait for it, so that nothing of the step is left running, and so that the
# end-to-end tests start their own, on their own X displays.
WINEPREFIX=$PWD/$build/wine-prefix wineserver --wait

# --- End to end under Wine ----------------------------------------------------
# The real vellacor.exe, each run in its own Xvfb and one run at a time (the
# prefix's Wine server serves one X display): console, window, keys and
# pointer, pictures, Escape's status, nothing on standard error, the first
# frame after the first reshape, and the terrain lists of three scenarios
# compared call for call with the Linux program's (tests/e2e/test_windows.py,
# docs/testing.md). The Linux program and the probe come from the test build,
# which scripts/test.sh has made by now; by hand, they are made here.
cmake --preset test >/dev/null
cmake --build --preset test --parallel "$jobs" --target vellacor vellacor_glut_probe vellacor_grid_digests

# Whole grids, heights and flat cells, bit for bit as the Linux build's
# (tests/fractal/grid_digests.cpp).
same_grids() {
  diff <(build/test/tests/vellacor_grid_digests) \
    <(scripts/windows/wine-run.sh "$build/tests/vellacor_grid_digests.exe" | tr -d '\r')
}
timed "whole grids against Linux's" same_grids
e2e() {
  local root=$PWD
  (cd tests/e2e &&
    VELLACOR_WINDOWS_BINARY=$root/$build/vellacor.exe WINEPREFIX=$root/$build/wine-prefix \
    VELLACOR_BINARY=$root/build/test/vellacor VELLACOR_PROBE=$root/build/test/tests/e2e/vellacor_glut_probe.so \
    PYTHONDONTWRITEBYTECODE=1 python3 -m unittest -v test_windows)
}
timed "the end-to-end tests under Wine" e2e
