# The native Windows build: quintarrow.exe from the program's own code and its resource script,
# compiled against the toolchain's SDK headers and linked to the system's DLLs. No Qt, no OpenSSL
# and none of the Linux layer; the program sees platform/windows/ as its only platform headers.
enable_language(RC)

add_compile_definitions(UNICODE _UNICODE)

# WIN32: the GUI subsystem, so no console opens beside the window.
add_executable(quintarrow WIN32 ${QUINTARROW_PROGRAM_SOURCES} ${CMAKE_SOURCE_DIR}/platform/windows/place.cpp
  ${CMAKE_SOURCE_DIR}/platform/windows/openpgp.cpp
  ${CMAKE_SOURCE_DIR}/resources/quintarrow.rc)
target_include_directories(quintarrow PRIVATE ${CMAKE_SOURCE_DIR}/platform/windows ${CMAKE_SOURCE_DIR}/platform/openpgp ${QUINTARROW_PROGRAM_INCLUDE_ROOT})
# The script names its icons, banner and manifest relative to its own folder.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/resources/quintarrow.rc APPEND PROPERTY OBJECT_DEPENDS
  ${CMAKE_SOURCE_DIR}/resources/resource.h
  ${CMAKE_SOURCE_DIR}/platform/windows/win32.h
  ${CMAKE_SOURCE_DIR}/resources/banner.bmp
  ${CMAKE_SOURCE_DIR}/resources/quintarrow.ico
  ${CMAKE_SOURCE_DIR}/resources/match.ico
  ${CMAKE_SOURCE_DIR}/resources/differ.ico
  ${CMAKE_SOURCE_DIR}/resources/sealed.ico
  ${CMAKE_SOURCE_DIR}/resources/quintarrow.manifest)

# wWinMain is the entry point. Static: the C and C++ runtimes and the thread library go into the
# .exe, so it needs nothing beside it but the system's own DLLs.
target_link_options(quintarrow PRIVATE -municode -static -static-libgcc -static-libstdc++)
target_link_libraries(quintarrow PRIVATE user32 kernel32 comdlg32 comctl32 advapi32 shell32 gdi32)

# The portable zip for Windows users (cpack -G ZIP in this build folder): the program, its licence
# and a README, in one folder that runs from wherever it is unpacked; and the installer
# (installer/quintarrow.nsi, which scripts/build-windows gives to makensis) with the same licence
# and a README of its own. The two READMEs differ in how the program is set up and removed. The
# texts get Windows' line ends, for every editor there.
function(quintarrow_windows_text source destination)
  file(READ ${CMAKE_SOURCE_DIR}/${source} content)
  string(CONFIGURE "${content}" content @ONLY)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${destination} "${content}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${source})
endfunction()
quintarrow_windows_text(LICENSE zip/LICENSE.txt)
foreach(variant portable installed)
  file(READ ${CMAKE_SOURCE_DIR}/data/windows/setup-${variant}.txt README_SETUP)
  string(STRIP "${README_SETUP}" README_SETUP)
  string(CONFIGURE "${README_SETUP}" README_SETUP @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/windows/setup-${variant}.txt)
  if(variant STREQUAL portable)
    quintarrow_windows_text(data/windows/README.txt zip/README.txt)
  else()
    quintarrow_windows_text(data/windows/README.txt installer/README.txt)
  endif()
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/data/windows/quintarrow.nsi.in ${CMAKE_CURRENT_BINARY_DIR}/installer/quintarrow.nsi @ONLY)
install(TARGETS quintarrow RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zip/LICENSE.txt ${CMAKE_CURRENT_BINARY_DIR}/zip/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quintarrow)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quintarrow developers")
set(CPACK_PACKAGE_FILE_NAME quintarrow-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_STRIP_FILES ON)
include(CPack)
