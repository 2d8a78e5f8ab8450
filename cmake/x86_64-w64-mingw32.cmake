# Cross build for 64-bit Windows on a Debian host: Debian's mingw-w64
# compilers with POSIX threads (g++-mingw-w64-x86-64-posix), against
# mingw-w64's own Windows headers and import libraries (opengl32, glu32) and
# the libraries scripts/windows/build-deps.sh builds from Debian's sources
# into build/windows-deps/prefix (freeglut, Highway, GoogleTest).
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake
# Built programs run under Wine (CMAKE_CROSSCOMPILING_EMULATOR), so that
# ctest and the test discovery work as in a native build; the tests are
# listed when ctest first runs, not when they are built, so that building
# runs nothing under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries, headers and CMake package files from mingw-w64's tree and the
# built prefix only: the host's Linux copies of the same packages must never
# be picked, nor their pkg-config files.
get_filename_component(VELLACOR_WINDOWS_DEPS_DEFAULT "${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps/prefix" ABSOLUTE)
set(VELLACOR_WINDOWS_DEPS "${VELLACOR_WINDOWS_DEPS_DEFAULT}"
  CACHE PATH "The libraries built for Windows by scripts/windows/build-deps.sh")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${VELLACOR_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${VELLACOR_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The C and C++ runtimes and winpthreads linked into each program, so that
# it runs without mingw-w64's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# GCC keeps the stack of 64-bit Windows aligned to 16 bytes only, yet may
# spill 32- and 64-byte vectors there with aligned moves, which fault on a
# misaligned slot; the assembler makes every such move an unaligned one,
# which is as fast on aligned data. This keeps the kernel's AVX2 and AVX-512
# code safe whatever the compiler spills.
set(CMAKE_C_FLAGS_INIT -Wa,-muse-unaligned-vector-move)
set(CMAKE_CXX_FLAGS_INIT -Wa,-muse-unaligned-vector-move)

# A build that sets the emulator itself keeps its own: the libraries'
# build sets none, so that building them runs nothing under Wine.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run.sh" ABSOLUTE)
endif()
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
