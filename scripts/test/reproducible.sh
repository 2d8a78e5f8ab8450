#!/usr/bin/env bash
# Usage: scripts/test/reproducible.sh
#
# Checks that the packages are reproducible: the same sources give the same
# bytes wherever and whenever they are built. Makes the Debian package of
# build/test and, on x86-64, vellacor.exe, the zip and the installer of
# build/windows; then copies the checkout (all but build/ and .git/) to a
# scratch folder at another path, builds there only what the packages hold
# (the test preset's and the windows preset's program), makes the packages
# again and compares each pair with cmp. A pair that differs is shown with
# diffoscope and fails the step.
#
# Both Windows builds link the libraries of build/windows-deps/prefix
# (which scripts/windows/build-deps.sh makes when they are missing): the
# copy does not build them again. VELLACOR_SKIP_REPRODUCIBLE=1
# leaves the whole step out, VELLACOR_SKIP_WINDOWS=1 the Windows packages.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ -n "${VELLACOR_SKIP_REPRODUCIBLE:-}" ]; then
  echo "reproducible: skipped (VELLACOR_SKIP_REPRODUCIBLE is set)"
  exit 0
fi
windows=yes
if [ -n "${VELLACOR_SKIP_WINDOWS:-}" ]; then
  echo "reproducible: the Windows packages skipped (VELLACOR_SKIP_WINDOWS is set)"
  windows=
elif [ "$(dpkg --print-architecture)" != amd64 ]; then
  echo "reproducible: the Windows packages skipped on a $(dpkg --print-architecture) host"
  windows=
fi

source scripts/packages.sh
packages=(
  "${viewer_packages[@]}" libgtest-dev libbenchmark-dev  # the test preset configures its tests too
  dpkg-dev            # dpkg-shlibdeps, which cpack's DEB generator runs
  diffoscope-minimal  # shows what differs between two packages
)
if [ -n "$windows" ]; then
  packages+=(
    g++-mingw-w64-x86-64-posix  # the Windows program
    nsis                        # makensis, which cpack's NSIS generator runs
    strip-nondeterminism        # the zip's members sorted and dated (packaging/normalize-zip.cmake)
  )
fi
scripts/install-missing.sh "${packages[@]}"

started=$SECONDS
jobs=$(nproc)
root=$PWD
# Both builds carry one time: the last commit's, which the copy has no Git
# history to read; outside a Git checkout, now.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
  export SOURCE_DATE_EPOCH
fi
deps=$root/build/windows-deps/prefix
if [ -n "$windows" ] && [ ! -f "$deps/.vellacor-deps" ]; then
  scripts/windows/build-deps.sh
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs a part of the step and says how long it took.
timed() {
  local what=$1 start=$SECONDS
  shift
  "$@" >/dev/null
  echo "reproducible: $what took $((SECONDS - start)) s"
}

# Builds what the packages hold in the checkout DIR and makes them there;
# any further arguments go to both presets' configuration.
make_packages() {  # DIR [CMAKE_ARGUMENT...]
  local dir=$1
  shift
  (
    cd "$dir"
    timed "configuring the test preset" cmake --preset test "$@"
    timed "building its program" cmake --build build/test --parallel "$jobs" --target vellacor vellacor_docs
    rm -f build/test/vellacor_*.deb
    (cd build/test && timed "the Debian package" cpack -G DEB)
    if [ -n "$windows" ]; then
      timed "configuring the windows preset" cmake --preset windows -DVELLACOR_WINDOWS_DEPS="$deps" "$@"
      timed "building its program" cmake --build build/windows --parallel "$jobs" --target vellacor
      rm -f build/windows/vellacor-*-win64.zip build/windows/vellacor-*-win64.exe
      (cd build/windows && timed "the zip and the installer" cpack -G "ZIP;NSIS")
    fi
  )
}

echo "reproducible: the packages of $root"
make_packages "$root"

# The checkout as it is, without what builds make and without Git's
# history (the other release's chroot has none either).
copy=$scratch/vellacor
mkdir "$copy"
tar -cf - --exclude=./build --exclude='./build-*' --exclude=./.git . | tar -xf - -C "$copy"
echo "reproducible: the packages again in $copy"
# cpack would first build everything the presets build, tests and
# benchmarks included, which the packages do not hold: the copy builds only
# what they hold.
make_packages "$copy" -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON

compared=(build/test/vellacor_*.deb)
if [ -n "$windows" ]; then
  compared+=(build/windows/vellacor.exe build/windows/vellacor-*-win64.zip build/windows/vellacor-*-win64.exe)
fi
differing=()
for file in "${compared[@]}"; do
  if cmp "$file" "$copy/$file"; then
    echo "reproducible: $file: the same $(stat -c %s "$file") bytes"
  else
    differing+=("$file")
    # The first 200 kB of it: where diffoscope cannot read a format (the
    # installer's data), it shows the whole file's hex dump.
    { diffoscope --text - "$file" "$copy/$file" || true; } | head -c 200000
  fi
done

if [ ${#differing[@]} -gt 0 ]; then
  echo "reproducible: FAILED after $((SECONDS - started)) s: the second build differs in ${differing[*]}" >&2
  exit 1
fi
echo "reproducible: the second build gave the same files, in $((SECONDS - started)) s"
