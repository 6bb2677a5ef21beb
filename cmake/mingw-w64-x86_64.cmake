# Cross build of the 64-bit Windows program with Debian's MinGW-w64 (g++-mingw-w64-x86-64):
#   cmake -S . -B build-win-x86_64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUINTARROW_MINGW_TRIPLE x86_64-w64-mingw32)
set(QUINTARROW_MINGW_PACKAGE x86-64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
