#!/usr/bin/env bash
# The browser program: builds build/web/vellacor.html (one file: page,
# script and module) and the unit tests with Debian's Emscripten, runs the
# unit tests under node, checks the page's module for fused multiply-add and
# relaxed-SIMD instructions, compares its whole grids with the Linux build's
# (tests/fractal/grid_digests.cpp), and runs it end to end in headless Chromium
# through chromium-driver (tests/e2e/test_web.py): title, window, console
# text, keys and pointer, pictures, Escape's status, and every GL call the
# page makes against the Linux program's (build/test, traced by apitrace in
# Xvfb) in the same scenarios.
#
# Highway and GoogleTest are built once for the browser from Debian's source
# packages into build/web-deps by scripts/web/build-deps.sh.
# VELLACOR_SKIP_WEB=1 leaves the whole step out; so does a host for which
# Debian has no chromium. Each part says how long it took.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ -n "${VELLACOR_SKIP_WEB:-}" ]; then
  echo "Web tests: skipped (VELLACOR_SKIP_WEB is set)"
  exit 0
fi
if ! apt-cache show chromium >/dev/null 2>&1; then
  echo "Web tests: skipped: Debian has no chromium for $(dpkg --print-architecture)"
  exit 0
fi

packages=(
  cmake make python3       # the build, and scripts/apt-sources.py
  emscripten               # emcc, em++ and their prebuilt system libraries: the WebAssembly build
  dpkg-dev                 # dpkg-source: apt-get source unpacks Highway's source with it
  wabt                     # wasm-objdump reads the module's instructions; wat2wasm makes the check's planted module
  chromium chromium-driver # the page, headless, driven as a user would
  python3-selenium         # drives chromium-driver from the tests
  python3-pil              # reads the page's pictures
  xvfb xdotool apitrace    # the Linux program, driven and traced, for its GL calls
)
scripts/install-missing.sh "${packages[@]}"
source scripts/web/emscripten-env.sh

timed() {
  local what=$1 start=$SECONDS
  shift
  "$@"
  echo "Web tests: $what took $((SECONDS - start)) s"
}

build=build/web
timed "the libraries" scripts/web/build-deps.sh
timed "configuring" cmake --preset web
timed "building" cmake --build --preset web --parallel 2
timed "the unit tests under node" ctest --preset web --parallel 2

# What the page is compared with: the Linux build's program, the probe its
# runs are watched with, and its digests of whole grids.
linux=build/test
[ -f $linux/CMakeCache.txt ] || cmake --preset test
timed "the Linux side" cmake --build --preset test --parallel 2 \
  --target vellacor vellacor_glut_probe vellacor_grid_digests

# Whole grids, heights and flat cells, bit for bit as the Linux build's.
same_grids() {
  diff <($linux/tests/vellacor_grid_digests) <(nodejs $build/tests/vellacor_grid_digests.js)
}
timed "whole grids against Linux's" same_grids

# The check first refuses a module made to hold a relaxed fused
# multiply-add, then reads the program's.
planted=$build/relaxed_madd.wasm
wat2wasm --enable-relaxed-simd tests/program/relaxed_madd.wat -o "$planted"
if bash tests/program/no_fused_wasm_instructions.sh "$planted" >/dev/null 2>&1; then
  echo "the instruction check passed a module with f64x2.relaxed_madd" >&2
  exit 1
fi
timed "the module's instructions" ctest --test-dir "$build" --output-on-failure -L disassembly

# Debian's python3 sees python3-selenium; another python3 earlier on PATH
# may not.
e2e() {
  (cd tests/e2e && VELLACOR_WEB_PAGE=$PWD/../../$build/vellacor.html \
    VELLACOR_BINARY=$PWD/../../$linux/vellacor VELLACOR_PROBE=$PWD/../../$linux/tests/e2e/vellacor_glut_probe.so \
    PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m unittest -v test_web)
}
timed "the end-to-end tests in Chromium" e2e
