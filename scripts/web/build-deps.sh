#!/usr/bin/env bash
# Usage: scripts/web/build-deps.sh
#
# Builds Highway, GoogleTest and Google Benchmark for the browser
# (WebAssembly, with Debian's Emscripten and cmake/wasm32-emscripten.cmake)
# from the Debian source packages of the release this machine runs, into
# build/web-deps/prefix, which the web preset searches. Highway's headers
# alone do not serve: the kernel asks the library which targets the machine
# supports. GL, GLU and GLUT come from src/platform/web/ and Emscripten.
#
# The source is fetched as scripts/windows/build-deps.sh fetches its own:
# through a private apt configuration (build/web-deps/apt) whose deb-src
# lines come from the machine's apt sources with the same signing keys.
# Built once: a stamp in the prefix records the recipe (this script, the
# toolchain file and the source versions).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/web/emscripten-env.sh

root=$PWD
deps=$root/build/web-deps
apt_dir=$deps/apt
prefix=$deps/prefix
stamp=$prefix/.vellacor-deps
toolchain=$root/cmake/wasm32-emscripten.cmake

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

echo "Browser libraries: fetching the source lists into $apt_dir"
if ! apt-get update -q && ! compgen -G "$apt_dir/state/lists/*Sources*" >/dev/null; then
  echo "Browser libraries: no source lists could be fetched" >&2
  exit 1
fi
source_packages=(highway googletest benchmark)
source_versions() {
  local package dsc
  for package in "${source_packages[@]}"; do
    dsc=$(apt-get source --print-uris "$package" | awk '$2 ~ /\.dsc$/ { print $2; exit }')
    [ -n "$dsc" ] || { echo "no source package $package in $apt_dir/sources.list" >&2; exit 1; }
    dsc=${dsc%.dsc}
    echo "$package ${dsc#*_}"
  done
}
versions=$(source_versions)
recipe="$(sha256sum scripts/web/build-deps.sh "$toolchain" | cut -d ' ' -f 1 | tr '\n' ' ')
$versions"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; then
  echo "Browser libraries: up to date in $prefix"
  exit 0
fi
version_of() { sed -n "s/^$1 //p" <<<"$versions"; }

# One source package, fetched and unpacked afresh, built with the toolchain
# file and installed into the prefix; the arguments are its CMake options.
# No emulator: nothing built here is run (Highway would otherwise run its
# list of targets under node).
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
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_CROSSCOMPILING_EMULATOR= -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$build" --parallel 2
  cmake --install "$build"
}

rm -rf "$prefix"
build_package highway "$(version_of highway)" -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF \
  -DHWY_ENABLE_CONTRIB=OFF -DHWY_ENABLE_INSTALL=ON
# The unit tests catch what the program throws (std::bad_alloc), so the
# test library is built with exceptions too; one thread, as the page runs.
build_package googletest "$(version_of googletest)" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON \
  -DCMAKE_CXX_FLAGS=-fexceptions
# The library alone, as the Windows step builds it (its version as Debian's
# rules give it); the kernel's benchmark runs under node.
benchmark_version=$(version_of benchmark)
benchmark_upstream=${benchmark_version#*:}
build_package benchmark "$benchmark_version" -DGIT_VERSION="${benchmark_upstream%-*}" \
  -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
  -DBENCHMARK_ENABLE_LIBPFM=OFF -DBENCHMARK_INSTALL_DOCS=OFF -DCMAKE_CXX_FLAGS=-fexceptions
echo "$recipe" >"$stamp"
echo "Browser libraries: built into $prefix"
