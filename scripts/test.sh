#!/usr/bin/env bash
# Builds everything with warnings as errors and runs the whole test suite.
# Installs first what is missing of the viewer's and the tests' packages
# (scripts/packages.sh). Each build is a preset of CMakePresets.json; the
# steps that need more than a build and a test run are in scripts/test/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
jobs=$(nproc)

# Each step's time, printed when the command ends, however it ends: the
# whole command must stay well within CI's limit on a busy machine.
step_times=()
step_now=
step() {  # NAME COMMAND...: runs one step and keeps its time
  local start=$SECONDS
  step_now=$1
  shift
  "$@"
  step_times+=("$(printf '%-22s %5d s' "$step_now" $((SECONDS - start)))")
  step_now=
}
print_step_times() {
  local status=$? line
  echo "== the test command's steps on Debian $(cat /etc/debian_version 2>/dev/null || echo '?')"
  for line in "${step_times[@]}"; do
    echo "   $line"
  done
  [ -z "$step_now" ] || echo "   $step_now: failed"
  printf '   %-22s %5d s\n' "all" "$SECONDS"
  return "$status"
}
trap print_step_times EXIT

step "installing packages" scripts/install-missing.sh "${viewer_packages[@]}" "${test_packages[@]}"

# The format check and clang-tidy, before anything is built: clang-tidy needs
# only the compiler's commands, which configuring wrote (see docs/testing.md).
step "configuring" cmake --preset test
step "format and clang-tidy" scripts/test/lint.sh build/test
step "test build" cmake --build --preset test --parallel "$jobs"

# The unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer;
# any report aborts its test and so fails the run.
sanitizers() {
  cmake --preset asan
  cmake --build --preset asan --parallel "$jobs"
  ctest --preset asan --parallel "$jobs"
}
step "sanitizers" sanitizers

# A minute of libFuzzer over event sequences against the real handlers, with
# the same sanitizers; a broken invariant or any report fails the run, and
# the input that did it is written to build/fuzz/crashes/. Inputs may use
# their whole length from the start: left to grow slowly, a minute never gets
# past sequences of a few events.
fuzzing() {
  cmake --preset fuzz
  cmake --build --preset fuzz --parallel "$jobs"
  mkdir -p build/fuzz/corpus build/fuzz/crashes
  build/fuzz/fuzz/vellacor_event_fuzzer -max_total_time=60 -max_len=512 -len_control=0 -timeout=20 \
    -rss_limit_mb=4096 -artifact_prefix=build/fuzz/crashes/ -print_final_stats=1 build/fuzz/corpus
}
step "fuzzing" fuzzing

# On x86-64: the arm64 build, its fused-operation check and its unit tests
# under qemu-user (enables the arm64 architecture in dpkg; see docs/testing.md).
step "arm64" scripts/test/arm64.sh

# On x86-64: the Windows x64 build with Debian's mingw-w64, its libraries
# built once from Debian's source packages, its fused-operation check and its
# unit tests under Wine (see docs/testing.md).
step "Windows" scripts/test/windows.sh

# The Debian packages of build/test and, on x86-64, of the arm64 build:
# lintian, their contents and metadata, the packaged program run to its
# first frame (the arm64 one under qemu-user) and from its menu entry.
step "packages" scripts/test/package.sh

# Reproducible packages: the Debian package and, on x86-64, the Windows
# program, zip and installer made again from a copy of the checkout at
# another path, and compared byte for byte (see docs/testing.md).
step "reproducible packages" scripts/test/reproducible.sh

# The browser program, built with Debian's Emscripten (its libraries built
# once from Debian's source packages): its unit tests under node, its
# module's instructions, and the page end to end in headless Chromium (see
# docs/testing.md).
step "browser" scripts/test/web.sh

# The main suite (unit, disassembly, scripts and end-to-end tests).
step "main suite" ctest --preset test --parallel "$jobs"

# The other supported Debian release: this whole command again in a chroot
# of it (kept in build/chroot/), and there the package built above when that
# release is the newer one (see docs/testing.md).
step "other release" scripts/test/other-release.sh
