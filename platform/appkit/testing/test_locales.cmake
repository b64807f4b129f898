# Builds the test programs' locales once per build folder, into OUT (cmake
# -DOUT=<folder> -P test_locales.cmake): fr_CA.UTF-8, which writes decimal
# commas, and tr_TR.UTF-8. A test program takes them from there; where one
# is missing or does not work (no localedef, no locale sources), it builds
# its own at its start and says why when it cannot, so this step never
# fails the build.
if(NOT OUT)
  message(FATAL_ERROR "test_locales.cmake: OUT names no folder")
endif()
file(MAKE_DIRECTORY "${OUT}")
foreach(source fr_CA tr_TR)
  execute_process(COMMAND localedef -i ${source} -f UTF-8 "${OUT}/${source}.UTF-8"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
endforeach()
file(TOUCH "${OUT}/built")
