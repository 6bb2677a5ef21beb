# The program's own code, for the Linux and the Windows build alike: its sources, folder by folder,
# and its one include root, from which it names its headers as "analysis/analysis.h".
set(QUINTARROW_PROGRAM_FOLDERS app analysis outputs verify verify/expect verify/verdict state)
set(QUINTARROW_PROGRAM_INCLUDE_ROOT ${CMAKE_SOURCE_DIR})
set(QUINTARROW_PROGRAM_SOURCES)
foreach(folder IN LISTS QUINTARROW_PROGRAM_FOLDERS)
  file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND QUINTARROW_PROGRAM_SOURCES ${folder_sources})
endforeach()
