#!/usr/bin/env bash
# Usage: scripts/windows/build-deps.sh
#
# Builds the libraries the Windows build links, for 64-bit Windows with
# Debian's mingw-w64 compilers (cmake/x86_64-w64-mingw32.cmake), from the
# Debian source packages of the release this machine runs: freeglut (as a
# static library), Highway, GoogleTest and Google Benchmark. They go to
# build/windows-deps/prefix, which the Windows preset searches; GL and GLU
# come from mingw-w64's own import libraries (opengl32, glu32).
#
# The sources are fetched with apt-get through a private apt configuration
# in build/windows-deps/apt (its own deb-src list, state and cache), so the
# machine's own apt sources and lists stay as they are. The deb-src lines
# are derived from the machine's apt sources (scripts/apt-sources.py) with
# the same signing keys: apt checks the archive's signature on the indexes
# and each source file against them, and refuses what does not match.
#
# Built once: a stamp in the prefix records the recipe (this script, the
# toolchain file and the source versions); a later run with the same recipe
# does nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."

root=$PWD
deps=$root/build/windows-deps
apt_dir=$deps/apt
prefix=$deps/prefix
stamp=$prefix/.vellacor-deps
toolchain=$root/cmake/x86_64-w64-mingw32.cmake
source_packages=(freeglut highway googletest benchmark)

# The private apt configuration: apt reads APT_CONFIG first, and through it
# this list, state and cache instead of the machine's. The machine's
# configuration parts (apt.conf.d: proxies, timeouts) still apply.
setup_apt() {
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
  python3 scripts/apt-sources.py deb-src >"$apt_dir/sources.list"
  : >"$apt_dir/state/status"
  cat >"$apt_dir/apt.conf" <<CONF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::State "$apt_dir/state";
Dir::State::status "$apt_dir/state/status";
Dir::Cache "$apt_dir/cache";
Acquire::AllowInsecureRepositories "false";
Acquire::AllowDowngradeToInsecureRepositories "false";
CONF
  export APT_CONFIG=$apt_dir/apt.conf
}

# The source versions apt would fetch now, one "name version" line each.
source_versions() {
  local package dsc
  for package in "${source_packages[@]}"; do
    # Each line: 'URI' FILE SIZE HASH; the file name is not URI-encoded.
    dsc=$(apt-get source --print-uris "$package" | awk '$2 ~ /\.dsc$/ { print $2; exit }')
    [ -n "$dsc" ] || { echo "no source package $package in $apt_dir/sources.list" >&2; exit 1; }
    dsc=${dsc%.dsc}
    echo "$package ${dsc#*_}"
  done
}

# One source package, fetched and unpacked afresh, built for Windows with the
# toolchain file and installed into the prefix. The arguments are the
# package's own CMake options. No emulator: nothing built here is run
# (Highway would otherwise run its list of targets under Wine).
build_package() {
  local package=$1 version=$2
  shift 2
  local src=$deps/src build=$deps/build/$package
  rm -rf "$src/$package-"* "$build"
  mkdir -p "$src" "$build"
  (cd "$src" && apt-get source -q "$package=$version")
  local tree
  tree=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1)
  cmake -S "$tree" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DVELLACOR_WINDOWS_DEPS="$prefix" -DCMAKE_CROSSCOMPILING_EMULATOR= "$@"
  cmake --build "$build" --parallel "$(nproc)"
  cmake --install "$build"
}

setup_apt
echo "Windows libraries: fetching the source lists into $apt_dir"
# Lists fetched before serve when the archive cannot be reached now: apt
# checked them when it fetched them.
if ! apt-get update -q && ! compgen -G "$apt_dir/state/lists/*Sources*" >/dev/null; then
  echo "Windows libraries: no source lists could be fetched" >&2
  exit 1
fi
versions=$(source_versions)
recipe="$(sha256sum "$root/scripts/windows/build-deps.sh" "$toolchain" | cut -d ' ' -f 1 | tr '\n' ' ')
$versions"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; then
  echo "Windows libraries: up to date in $prefix"
  exit 0
fi

rm -rf "$prefix"
version_of() { sed -n "s/^$1 //p" <<<"$versions"; }
# freeglut as "glut", the name CMake's FindGLUT looks for; static, so its
# header must see FREEGLUT_STATIC wherever it is included.
build_package freeglut "$(version_of freeglut)" -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON \
  -DFREEGLUT_REPLACE_GLUT=ON -DFREEGLUT_BUILD_DEMOS=OFF
build_package highway "$(version_of highway)" -DBUILD_SHARED_LIBS=OFF -DHWY_ENABLE_TESTS=OFF \
  -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=OFF
build_package googletest "$(version_of googletest)" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=OFF
# Only the library: its own tests would need GoogleTest's sources, and its
# warnings are its own, not the project's. Its version comes from Git, which
# a source package has not: given as Debian's rules give it, the upstream
# part of the package's version.
benchmark_version=$(version_of benchmark)
benchmark_upstream=${benchmark_version#*:}
build_package benchmark "$benchmark_version" -DGIT_VERSION="${benchmark_upstream%-*}" \
  -DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF \
  -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LIBPFM=OFF \
  -DBENCHMARK_INSTALL_DOCS=OFF
echo "$recipe" >"$stamp"
echo "Windows libraries: built into $prefix"
