# Build for the browser: WebAssembly with Debian's Emscripten, against its
# prebuilt system libraries and the Highway that scripts/web/build-deps.sh
# builds from Debian's source package into build/web-deps/prefix.
#   cmake -S . -B build/web -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-emscripten.cmake
# The compiler's JavaScript tools need Debian's node modules: the scripts
# set NODE_PATH (scripts/web/emscripten-env.sh).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

get_filename_component(VELLACOR_WEB_DEPS_DEFAULT "${CMAKE_CURRENT_LIST_DIR}/../build/web-deps/prefix" ABSOLUTE)
set(VELLACOR_WEB_DEPS "${VELLACOR_WEB_DEPS_DEFAULT}"
  CACHE PATH "The libraries built for the browser by scripts/web/build-deps.sh")
list(APPEND CMAKE_FIND_ROOT_PATH ${VELLACOR_WEB_DEPS})

# 128-bit WebAssembly vectors. Highway's WASM target where the Highway
# compiled against has double-precision vectors there (1.2.0 has), else its
# EMU128 target alone, whose loops over two doubles compile to the same
# f64x2 instructions, lane by lane (1.0.3's WASM target has no doubles).
# Either is exact: each instruction rounds as the scalar operation. The
# Highway is the one being built (scripts/web/build-deps.sh) or, for the
# program, the one built into the prefix; Highway and the program are built
# with the same flags.
set(VELLACOR_WEB_HWY_MACROS "${VELLACOR_WEB_DEPS}/include/hwy/ops/set_macros-inl.h")
if(EXISTS "${CMAKE_SOURCE_DIR}/hwy/ops/set_macros-inl.h")
  set(VELLACOR_WEB_HWY_MACROS "${CMAKE_SOURCE_DIR}/hwy/ops/set_macros-inl.h")
endif()
set(VELLACOR_WEB_HWY_FLAGS "-DHWY_COMPILE_ONLY_EMU128")
if(EXISTS "${VELLACOR_WEB_HWY_MACROS}")
  file(READ "${VELLACOR_WEB_HWY_MACROS}" macros)
  # The WASM target's section, up to the next comment, says it has doubles.
  if(macros MATCHES "HWY_TARGET == HWY_WASM
([^/]|/[^/])*#define HWY_HAVE_FLOAT64 1")
    # Highway wraps its regions in a target attribute, which a header of
    # types alone leaves unused.
    set(VELLACOR_WEB_HWY_FLAGS "-DHWY_COMPILE_ONLY_STATIC -Wno-pragma-clang-attribute")
  endif()
endif()
set(CMAKE_C_FLAGS_INIT "-msimd128 ${VELLACOR_WEB_HWY_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "-msimd128 ${VELLACOR_WEB_HWY_FLAGS}")
