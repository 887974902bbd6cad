# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST, from the build
# directory's CTestCustom.cmake): prints why each skipped test skipped. ctest
# shows a skip only as "Skipped"; the reason is the test's own line starting
# "SKIP: ", kept in the run's log (LastTest.log.tmp until ctest ends, then
# LastTest.log). Prints nothing when no test skipped.
#
#   cmake -DLOG=<build>/Testing/Temporary/LastTest.log -P skip_reasons.cmake
if(EXISTS "${LOG}.tmp")
  set(LOG "${LOG}.tmp")
elseif(NOT EXISTS "${LOG}")
  return()
endif()
# Only the lines that name a test and those that give a reason: a test's
# output may hold anything (a lone "[" would join list items).
file(STRINGS "${LOG}" lines REGEX "^([0-9]+/[0-9]+ Test: |SKIP: )")
set(test "")
set(said "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9]+/[0-9]+ Test: (.*)$")
    set(test "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^SKIP: (.*)$")
    if(NOT said)
      message("Skipped, and why:")
      set(said yes)
    endif()
    message("  ${test}: ${CMAKE_MATCH_1}")
  endif()
endforeach()
