# The check of morv_child and the real-CEF end-to-end program against CEF 143's own public
# headers (real_cef_headers_check.sh), as one test of the native Linux build. Without the
# headers the test is reported as skipped.
#
# Where the headers are: ZEL_CEF_HEADERS below, else the ZEL_CEF_HEADERS environment
# variable when the test runs, else ../shared/cef143 beside the project root.
set(ZEL_CEF_HEADERS "" CACHE PATH
    "CEF 143's public headers for the compile check (empty: \$ENV{ZEL_CEF_HEADERS}, else ../shared/cef143)")

find_program(ZEL_MINGW_CXX x86_64-w64-mingw32-g++-posix REQUIRED)
add_test(NAME morv_child_real_cef_headers
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/real_cef_headers_check.sh
                 ${PROJECT_SOURCE_DIR} "${ZEL_CEF_HEADERS}" ${CMAKE_CXX_COMPILER} ${ZEL_MINGW_CXX})
set_tests_properties(morv_child_real_cef_headers PROPERTIES
  SKIP_REGULAR_EXPRESSION "CEF 143 headers: skipped"
  TIMEOUT 600)
