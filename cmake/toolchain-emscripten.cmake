# WebAssembly with Debian's Emscripten: the search core for the web page.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# The core's SSE2 path becomes WebAssembly SIMD. C++ exceptions are
# WebAssembly's own, which cost nothing until one is thrown: without them
# running out of memory would end the core (abort) where the C++ catches
# std::bad_alloc and says so.
set(CMAKE_CXX_FLAGS_INIT "-msimd128 -msse2 -fwasm-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions")
# Tests run under node; its fetch cannot load the .wasm from a file path.
set(CMAKE_CROSSCOMPILING_EMULATOR "node;--no-experimental-fetch" CACHE STRING "" FORCE)
