#!/usr/bin/env bash
# Regenerates the README's screenshots in docs/images/ from the real program,
# run in a private Xvfb: the terrain seen after turning the view down, each
# shading mode, wireframe and inverted colours; then the menu icons in
# share/icons/ from the picture of the terrain.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/install-missing.sh "${viewer_packages[@]}" "${screenshot_packages[@]}"
cmake --preset test >/dev/null
cmake --build --preset test --parallel "$(nproc)" --target vellacor vellacor_glut_probe
VELLACOR_BINARY="$PWD/build/test/vellacor" \
VELLACOR_PROBE="$PWD/build/test/tests/e2e/vellacor_glut_probe.so" \
PYTHONDONTWRITEBYTECODE=1 \
  python3 tests/e2e/take_screenshots.py "$PWD/docs/images"
tools/make-icons.sh
