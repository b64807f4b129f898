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

# Precompiled headers. Parsing GoogleTest and GoogleMock takes about as
# long as a test file's own code, and the Qt Widgets headers about half of
# a window file's compile. Each is parsed once, in a target of its own, and
# shared by every target that fits it (suite_share_precompiled_headers, at
# the end of the configure). A precompiled header serves only code built
# with the same code model, so the test programs have two: executables
# of the suite's default (-fPIE), and those that link Qt Widgets, whose
# targets add -fPIC, with the Widgets headers. GCC checks
# each use and falls back to the headers themselves (with a warning) where
# one does not fit; clang refuses a mismatch outright, so other compilers
# build without them.
set(SUITE_PCH_STD_HEADERS
  <algorithm> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional>
  <map> <memory> <optional> <set> <sstream> <string> <string_view> <vector>)
set(SUITE_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)
set(SUITE_PCH_QT_HEADERS
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QGroupBox> <QLabel> <QLineEdit>
  <QListWidget> <QMenu> <QPainter> <QPlainTextEdit> <QPushButton> <QScrollBar> <QString> <QTimer> <QWidget>)
set(SUITE_PCH OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(SUITE_PCH ON)
endif()

# The test programs' own files are compiled without optimisation: the
# optimiser takes more than half of a test file's compile, and what a test
# runs fast is the code it tests, which every test program links from the
# libraries as the programs do, optimised (no test program compiles a
# library's file itself). Their precompiled headers are made the same way,
# as GCC takes one only for code compiled with its options.
set(SUITE_TEST_CODE_OPTIONS -O0)

# suite_pch_host(<name> HEADERS <headers...> LIBS <targets...> [PIE] [TEST])
function(suite_pch_host name)
  cmake_parse_arguments(H "PIE;TEST" "" "HEADERS;LIBS" ${ARGN})
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_host.cpp)
  target_link_libraries(${name} PRIVATE ${H_LIBS})
  target_precompile_headers(${name} PRIVATE ${H_HEADERS})
  if(H_PIE)
    # An object library is compiled with -fPIC; the option given after it
    # makes this one's code model that of an executable.
    target_compile_options(${name} PRIVATE -fPIE)
  endif()
  if(H_TEST)
    target_compile_options(${name} PRIVATE ${SUITE_TEST_CODE_OPTIONS})
  endif()
endfunction()

if(SUITE_PCH)
  suite_pch_host(suite_pch_qt HEADERS ${SUITE_PCH_STD_HEADERS} ${SUITE_PCH_QT_HEADERS} LIBS Qt6::Widgets)
  if(SUITE_TESTS)
    suite_pch_host(suite_pch_test_pie PIE TEST
      HEADERS ${SUITE_PCH_TEST_HEADERS} ${SUITE_PCH_STD_HEADERS} LIBS GTest::gtest GTest::gmock)
    suite_pch_host(suite_pch_test_qt TEST
      HEADERS ${SUITE_PCH_TEST_HEADERS} ${SUITE_PCH_STD_HEADERS} ${SUITE_PCH_QT_HEADERS}
      LIBS GTest::gtest GTest::gmock Qt6::Widgets)
  endif()
endif()

# suite_links(<target> <regex> <out>): whether <target> links a target
# whose name matches <regex>, directly or through the libraries it links.
function(suite_links target pattern out)
  set(seen)
  set(todo ${target})
  set(found FALSE)
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      set(t ${aliased})
    endif()
    if(t MATCHES "${pattern}")
      set(found TRUE)
      break()
    endif()
    get_target_property(type ${t} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(l IN LISTS links)
      # $<LINK_ONLY:x> and the like: the target named inside.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" l "${l}")
      list(APPEND todo ${l})
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The buildsystem targets of <dir> and the folders below it.
function(suite_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    suite_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Gives every target that compiles C++ the precompiled header that fits it:
# the test programs theirs, the other targets that link Qt Widgets the Qt
# one. Called once, after every component is configured.
function(suite_share_precompiled_headers)
  if(NOT SUITE_PCH)
    return()
  endif()
  get_property(tests GLOBAL PROPERTY SUITE_TEST_PROGRAMS)
  suite_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR t MATCHES "^suite_pch_")
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    if(NOT sources)
      continue()
    endif()
    suite_links(${t} "^Qt6::Widgets$" widgets)
    if(t IN_LIST tests AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      # GCC 12 loses, for code read from a precompiled header, the mark
      # that keeps a system header's warnings quiet, and then reports its
      # known false -Warray-bounds, -Wstringop-overflow and
      # -Wstringop-overread in std::string's copies and concatenation (fixed
      # in GCC 13) wherever two strings are summed. The test programs'
      # own files only: the product's code, the windows' included, keeps
      # every warning. The sanitizer build and the fuzz build (clang, no
      # precompiled headers) still catch a real overflow in the tests.
      target_compile_options(${t} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
    endif()
    if(t IN_LIST tests)
      suite_links(${t} "^Qt6::" qt)
      # The few that link Qt but not Widgets (-fPIC, so neither of the
      # others fits) build without one: measured, a header of their own
      # took longer to make than it saved them (docs/performance.md).
      if(widgets)
        target_precompile_headers(${t} REUSE_FROM suite_pch_test_qt)
      elseif(NOT qt)
        target_precompile_headers(${t} REUSE_FROM suite_pch_test_pie)
      endif()
    elseif(widgets)
      target_precompile_headers(${t} REUSE_FROM suite_pch_qt)
    endif()
  endforeach()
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
  # A test program's own files are compiled without optimisation
  # (SUITE_TEST_CODE_OPTIONS): a file of the code under test belongs in a
  # library, which the program links optimised as the programs do.
  foreach(src IN LISTS T_SOURCES)
    if(NOT src MATCHES "(^|/)tests/")
      message(FATAL_ERROR "${name}: ${src} is not a file of a tests folder; "
                          "the code a test program tests comes from a library it links")
    endif()
  endforeach()
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/test_bin_folder.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(${name} PRIVATE ${SUITE_TEST_CODE_OPTIONS})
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
  set_property(GLOBAL APPEND PROPERTY SUITE_TEST_PROGRAMS ${name})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${env}"
    DISCOVERY_TIMEOUT 60)
endfunction()
