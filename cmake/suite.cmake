# Helpers shared by every component's CMakeLists.txt.

# Every link item must be a target: a renamed or missing library stops the
# configure with CMake's message naming it, rather than turning into a
# "-l<name>" that fails at link time, or into nothing. The parts of the C
# library that are linked by name are targets here for that reason.
set(CMAKE_LINK_LIBRARIES_ONLY_TARGETS ON)
add_library(System::libm INTERFACE IMPORTED)
set_target_properties(System::libm PROPERTIES INTERFACE_LINK_LIBRARIES m)
add_library(System::dl INTERFACE IMPORTED)
set_target_properties(System::dl PROPERTIES INTERFACE_LINK_LIBRARIES "${CMAKE_DL_LIBS}")

# suite_wants(<var> <component>... FOR <what>)
# Sets <var> to TRUE when every component named is configured. A component
# is missing only when SUITE_ONLY leaves it out on purpose; <var> is then
# FALSE and <what> is named in the configure's one summary of what was left
# out (suite_report_left_out). Nothing else may make a part of the build
# optional: a target that is not there is an error.
function(suite_wants var)
  cmake_parse_arguments(W "" "FOR" "" ${ARGN})
  if(NOT W_FOR)
    message(FATAL_ERROR "suite_wants(${var} ...) needs FOR <what is left out without them>")
  endif()
  set(missing)
  foreach(component IN LISTS W_UNPARSED_ARGUMENTS)
    if(NOT component IN_LIST SUITE_COMPONENTS)
      message(FATAL_ERROR "suite_wants: ${component} is not a component of the suite (SUITE_COMPONENTS)")
    endif()
    if(component IN_LIST SUITE_LEFT_OUT)
      list(APPEND missing ${component})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " missing)
    set_property(GLOBAL APPEND PROPERTY SUITE_SKIPPED_PARTS "${W_FOR} (needs ${missing})")
    set(${var} FALSE PARENT_SCOPE)
  else()
    set(${var} TRUE PARENT_SCOPE)
  endif()
endfunction()

# One message at the end of the configure: which components SUITE_ONLY left
# out and which parts of the configured ones were left out with them.
function(suite_report_left_out)
  if(NOT SUITE_LEFT_OUT)
    return()
  endif()
  list(JOIN SUITE_LEFT_OUT ", " left_out)
  get_property(parts GLOBAL PROPERTY SUITE_SKIPPED_PARTS)
  set(text "SUITE_ONLY leaves out ${left_out}")
  if(parts)
    list(JOIN parts "; " parts)
    string(APPEND text "; not configured with them: ${parts}")
  endif()
  message(STATUS "${text}")
endfunction()

# suite_add_test(<name> SOURCES <files...> LIBS <targets...>
#                [INCLUDES <folders...>] [DEPENDS <targets...>] [QT])
# Builds a GoogleTest executable and registers each of its cases with CTest.
# Tests run from the binary folder so that they find the sample data (a test
# program started elsewhere moves there itself: cmake/test_bin_folder.cpp);
# INCLUDES are further folders of test headers, DEPENDS what must be built
# before the test runs (the sample species database `specdb`, a program it
# starts); QT marks tests that open windows, which run on the offscreen
# platform. Without SUITE_TESTS nothing is made.
function(suite_add_test name)
  if(NOT SUITE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS;INCLUDES;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/test_bin_folder.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(T_INCLUDES)
    target_include_directories(${name} PRIVATE ${T_INCLUDES})
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  target_compile_definitions(${name} PRIVATE
    SUITE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SUITE_BINARY_DIR="${CMAKE_BINARY_DIR}"
    SUITE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    SUITE_RUNTIME_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  # Every test starts in the C library's C.UTF-8 locale; the tests of
  # numbers under a user's locale put themselves (or the program they start)
  # in a decimal-comma locale of their own (appkit_locale_testing).
  set(env "LC_ALL=C.UTF-8")
  if(T_QT)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(SUITE_SANITIZE)
    # Passed on to the programs a test starts too.
    list(APPEND env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
  endif()
  # The variables reach the discovered tests through three list expansions
  # (gtest_discover_tests' arguments and its discovery script's), each
  # taking one level of escapes: unescaped, every variable but the first
  # would be lost.
  string(REPLACE ";" [[\\\\\\\;]] env "${env}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${env}"
    DISCOVERY_TIMEOUT 60)
endfunction()
