# snipex_test(NAME SOURCES... LIBS ... [TIMEOUT SECONDS]): a GoogleTest binary registered with
# CTest; each of its tests is ended after TIMEOUT seconds (SNIPEX_TEST_TIMEOUT unless given).
# Far beyond the slowest test's time on two CPUs under the sanitizers (some 90 s), and short
# enough that a test that hangs is seen the same day.
set(SNIPEX_TEST_TIMEOUT 600 CACHE STRING "Seconds after which a test that has not ended fails")

function(snipex_test name)
  if(NOT SNIPEX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  snipex_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} snipex_testing GTest::gtest_main GTest::gmock)
  # Every test ends: one that hangs fails at its timeout instead of holding the run for ever.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${SNIPEX_TEST_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()
