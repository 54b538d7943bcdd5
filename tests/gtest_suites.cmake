# Run after a test program is built: lists its GoogleTest suites and writes a
# CTest file that runs each suite as one test, in one process. Only failures
# are printed, each with its test's name.
#   cmake -D TEST_EXECUTABLE=... -D TEST_PREFIX=... -D TEST_PROPERTIES=...
#         -D CTEST_FILE=... -P gtest_suites.cmake

execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${errors}")
endif()

set(script "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end in a dot, before any
  # "# GetParam()" or "# TypeParam" note; test lines are indented.
  if(line MATCHES "^([^ ]+)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${TEST_PREFIX}.${suite}]==] [==[${TEST_EXECUTABLE}]==] "
      "[==[--gtest_filter=${suite}.*]==] --gtest_brief=1)\n"
      "set_tests_properties([==[${TEST_PREFIX}.${suite}]==] PROPERTIES ${TEST_PROPERTIES})\n")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
