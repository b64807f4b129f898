# Helpers shared by every component's CMakeLists.txt.

# suite_add_test(<name> SOURCES <files...> LIBS <targets...> [QT])
# Builds a GoogleTest executable and registers each of its cases with CTest.
# Tests run from the binary folder so that they find the sample data (a test
# program started elsewhere moves there itself: cmake/test_bin_folder.cpp); QT
# marks tests that open windows, which run on the offscreen platform.
function(suite_add_test name)
  if(NOT SUITE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/test_bin_folder.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    SUITE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SUITE_BINARY_DIR="${CMAKE_BINARY_DIR}"
    SUITE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    SUITE_RUNTIME_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  set(env "LC_ALL=C.UTF-8")
  if(T_QT)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${env}"
    DISCOVERY_TIMEOUT 60)
endfunction()
