# The script compiles to the same .res against the Windows SDK's own resource names (winresrc.h,
# as the Windows build includes them) as against win32.h, with the MinGW C compiler, whose headers
# they are, as the preprocessor.
# Run as: cmake -DWINDRES=... -DMINGW_GCC=... -DSCRIPT=... -DRES=... -DWORK=... -P sdk_names.cmake
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/win32.h "#include <winresrc.h>\n")
get_filename_component(script_dir ${SCRIPT} DIRECTORY)
execute_process(
  COMMAND ${WINDRES} --preprocessor=${MINGW_GCC} --preprocessor-arg=-E --preprocessor-arg=-xc
          --preprocessor-arg=-DRC_INVOKED --codepage=65001 -I ${WORK} -I ${script_dir}
          -i ${SCRIPT} -O res -o ${WORK}/sdk.res
  WORKING_DIRECTORY ${script_dir}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the script does not compile against the SDK's names: ${err}")
endif()
file(SHA256 ${WORK}/sdk.res sdk)
file(SHA256 ${RES} ours)
if(NOT sdk STREQUAL ours)
  message(FATAL_ERROR "the script compiles differently against the SDK's names than against win32.h")
endif()
message(STATUS "the same .res against the SDK's names")
