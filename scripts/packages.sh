# The Debian packages the scripts install through scripts/install-missing.sh,
# each with the step that needs it. Every name is Debian's default package of
# its tool, the same on Debian 12 and 13: the release picks the version.
# Sourced by scripts/run.sh, scripts/test.sh, scripts/test/lint.sh and tools/screenshots.sh. Named here is what the build includes, links or runs;
# what those packages depend on comes with them (libgl1 brings Mesa's
# drivers, libgl1-mesa-dri, that the viewer draws with; g++ brings binutils,
# whose nm and objdump two tests run).

# Building and running the viewer (scripts/run.sh).
viewer_packages=(
  cmake             # configures the build
  make              # runs it: CMake's default generator writes makefiles
  g++               # compiles it (C++20: GCC 12 on Debian 12, GCC 14 on Debian 13)
  libgl-dev         # GL/gl.h and libGL: the terrain's GL calls
  libglu1-mesa-dev  # GL/glu.h and libGLU: gluPerspective
  libglut-dev       # GL/glut.h and freeglut: the window and its events
  libhwy-dev        # Highway: the vector escape-time kernel
)

# The whole test command (scripts/test.sh), on top of the viewer's.
test_packages=(
  libgtest-dev        # GoogleTest: the unit tests and the seeded event-sequence test
  libbenchmark-dev    # Google Benchmark: bench/, built (not run) so that it keeps compiling
  clang               # compiles the libFuzzer target (clang++)
  libclang-rt-dev     # libFuzzer and clang's sanitizer runtimes
  python3             # runs the end-to-end tests
  xvfb                # Xvfb: each end-to-end test's private X server
  xdotool             # finds the window, moves the pointer, presses keys
  apitrace            # records every GL call the real program makes
  x11-utils           # xwininfo: the window's title and geometry
  imagemagick         # import: the window's pixels
  appstream           # appstreamcli: checks the AppStream data, whose form follows its version
)

# The format check and the static analysis (scripts/test/lint.sh, a step of
# the test command), each installed only where Debian's version is the one
# the configurations are written for (14, Debian 12's).
lint_packages=(
  clang-format  # the format check: every C++ file laid out as .clang-format says
  clang-tidy    # the static analysis of src/ with the checks of .clang-tidy
)

# Regenerating the README's pictures (tools/screenshots.sh), on top of the
# viewer's: the probe library is configured with the tests.
screenshot_packages=(
  libgtest-dev      # the test preset, which the probe library is part of
  libbenchmark-dev  # the test preset builds the benchmarks too
  python3       # runs tests/e2e/take_screenshots.py
  xvfb          # the private X server the pictures are taken in
  xdotool       # finds the window, moves the pointer, presses keys
  imagemagick   # import: saves the window as PNG
)
