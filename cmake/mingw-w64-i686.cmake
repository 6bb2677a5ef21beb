# Cross build of the 32-bit Windows program with Debian's MinGW-w64 (g++-mingw-w64-i686):
#   cmake -S . -B build-win-i686 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUINTARROW_MINGW_TRIPLE i686-w64-mingw32)
set(QUINTARROW_MINGW_PACKAGE i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
