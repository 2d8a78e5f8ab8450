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

# 128-bit WebAssembly vectors, and Highway's EMU128 target alone: its WASM
# target has no double-precision vectors, while EMU128's loops over two
# doubles compile to the same f64x2 instructions, each rounded as the
# scalar operation. Highway and the program are built with the same flags.
set(CMAKE_C_FLAGS_INIT "-msimd128 -DHWY_COMPILE_ONLY_EMU128")
set(CMAKE_CXX_FLAGS_INIT "-msimd128 -DHWY_COMPILE_ONLY_EMU128")
