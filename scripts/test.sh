#!/usr/bin/env bash
# Builds everything with warnings as errors and runs the whole test suite.
# Installs first what is missing of the viewer's and the tests' packages
# (scripts/packages.sh). Each build is a preset of CMakePresets.json; the
# steps that need more than a build and a test run are in scripts/test/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/install-missing.sh "${viewer_packages[@]}" "${test_packages[@]}"
jobs=$(nproc)

cmake --preset test
cmake --build --preset test --parallel "$jobs"

# The unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer;
# any report aborts its test and so fails the run.
cmake --preset asan
cmake --build --preset asan --parallel "$jobs"
ctest --preset asan --parallel "$jobs"

# A minute of libFuzzer over event sequences against the real handlers, with
# the same sanitizers; a broken invariant or any report fails the run, and
# the input that did it is written to build/fuzz/crashes/. Inputs may use
# their whole length from the start: left to grow slowly, a minute never gets
# past sequences of a few events.
cmake --preset fuzz
cmake --build --preset fuzz --parallel "$jobs"
mkdir -p build/fuzz/corpus build/fuzz/crashes
build/fuzz/fuzz/vellacor_event_fuzzer -max_total_time=60 -max_len=512 -len_control=0 -timeout=20 -rss_limit_mb=4096 \
  -artifact_prefix=build/fuzz/crashes/ -print_final_stats=1 build/fuzz/corpus

# On x86-64: the arm64 build, its fused-operation check and its unit tests
# under qemu-user (enables the arm64 architecture in dpkg; see docs/testing.md).
scripts/test/arm64.sh

# On x86-64: the Windows x64 build with Debian's mingw-w64, its libraries
# built once from Debian's source packages, its fused-operation check and its
# unit tests under Wine (see docs/testing.md).
scripts/test/windows.sh

# The Debian packages of build/test and, on x86-64, of the arm64 build:
# lintian, their contents and metadata, the packaged program run to its
# first frame (the arm64 one under qemu-user).
scripts/test/package.sh

# The browser program, built with Debian's Emscripten (its libraries built
# once from Debian's source packages): its unit tests under node, its
# module's instructions, and the page end to end in headless Chromium (see
# docs/testing.md).
scripts/test/web.sh

# The main suite (unit, disassembly, scripts and end-to-end tests).
ctest --preset test --parallel "$jobs"

# The other supported Debian release: this whole command again in a chroot
# of it (kept in build/chroot/), and there the package built above when that
# release is the newer one (see docs/testing.md).
scripts/test/other-release.sh
