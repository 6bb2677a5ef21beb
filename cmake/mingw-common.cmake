# Shared by the MinGW-w64 toolchain files: a cross build for Windows with Debian's MinGW-w64
# compilers. The including file sets QUINTARROW_MINGW_TRIPLE (i686-w64-mingw32 or x86_64-w64-mingw32)
# and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Windows)

# The posix flavour of the compilers gives the C++ runtime its threads and locks; the win32 flavour,
# Debian's default, lacks std::thread and std::mutex in this GCC.
foreach(flavour -posix "")
  find_program(QUINTARROW_MINGW_CXX ${QUINTARROW_MINGW_TRIPLE}-g++${flavour})
  find_program(QUINTARROW_MINGW_CC ${QUINTARROW_MINGW_TRIPLE}-gcc${flavour})
  if(QUINTARROW_MINGW_CXX AND QUINTARROW_MINGW_CC)
    break()
  endif()
endforeach()
if(NOT QUINTARROW_MINGW_CXX OR NOT QUINTARROW_MINGW_CC)
  message(FATAL_ERROR "No ${QUINTARROW_MINGW_TRIPLE} compilers: install g++-mingw-w64-${QUINTARROW_MINGW_PACKAGE}")
endif()
set(CMAKE_C_COMPILER ${QUINTARROW_MINGW_CC})
set(CMAKE_CXX_COMPILER ${QUINTARROW_MINGW_CXX})
find_program(CMAKE_RC_COMPILER ${QUINTARROW_MINGW_TRIPLE}-windres REQUIRED)

# Headers and libraries come from the toolchain's own tree only; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QUINTARROW_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests of the Windows build run the program under Wine.
find_program(QUINTARROW_WINE wine)
if(QUINTARROW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUINTARROW_WINE})
endif()
