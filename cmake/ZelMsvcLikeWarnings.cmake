# The warnings MSVC reports at /W4 (errors with /WX) for the sources of the windows-cef
# build, approximated with clang aimed at mingw-w64 (cmake/msvc_like_warnings.cjs has the
# flags and what each stands for), as tests of the Windows cross build:
#   msvc_like_warnings      every source of this build that the CEF build compiles too,
#                           tests included, with this build's own definitions and includes
#   msvc_like_warnings_cef  what the CEF build compiles with CEF's flags (morv_child.exe, its
#                           core, the end-to-end program) against CEF 143's own headers; where
#                           they are not on this machine, against the CEF runtime stand-in's,
#                           all but the end-to-end program's browser side, which it names
#   msvc_like_warnings_cef_without_headers
#                           the same as it runs without CEF 143's headers (a fresh clone, the
#                           Linux CI job), also where they are here, so that it is seen to work
# Each names every warning by file, line and column, with MSVC's number beside clang's flag.
find_program(ZEL_CLANGXX clang++ REQUIRED)
find_program(ZEL_NODE node REQUIRED)
set(ZEL_CEF_HEADERS "" CACHE PATH
    "CEF 143's public headers for the compile check (empty: \$ENV{ZEL_CEF_HEADERS}, else ../shared/cef143)")

set(_pass ${ZEL_NODE} ${CMAKE_CURRENT_LIST_DIR}/msvc_like_warnings.cjs)
set(_common --root ${PROJECT_SOURCE_DIR} --clang ${ZEL_CLANGXX} --mingw-cxx ${CMAKE_CXX_COMPILER}
    --std ${CMAKE_CXX_STANDARD} --canary ${CMAKE_CURRENT_LIST_DIR}/msvc_like_warnings_canary.cc)

# Left out: the CEF runtime stand-in and whatever is compiled against it here (the cef test's
# sources, against CEF itself), and the demo host of morv_child.exe, which only this build has.
add_test(NAME msvc_like_warnings
         COMMAND ${_pass} plain ${_common}
                 --compile-db ${CMAKE_BINARY_DIR}/compile_commands.json
                 --stand-in ${PROJECT_SOURCE_DIR}/cef_standin
                 --exclude morv_child/demo)
set_tests_properties(msvc_like_warnings PROPERTIES TIMEOUT 900)

set(_cef_mode cef ${_common} --stand-in ${PROJECT_SOURCE_DIR}/cef_standin)
foreach(_source IN LISTS MORV_CHILD_NEEDS_CEF_HEADERS)
  list(APPEND _cef_mode --needs-cef ${_source})
endforeach()
add_test(NAME msvc_like_warnings_cef
         COMMAND ${_pass} ${_cef_mode} --headers "${ZEL_CEF_HEADERS}" ${MORV_CHILD_WITH_CEF_FLAGS})
set_tests_properties(msvc_like_warnings_cef PROPERTIES TIMEOUT 900)

# Headers looked for in a folder that has none, and no ZEL_CEF_HEADERS to fall back on. The
# pass ends with "N sources, 0 with warnings, K skipped: <files>" only when the stand-in
# check ran and found nothing, and only those files may be named.
list(LENGTH MORV_CHILD_NEEDS_CEF_HEADERS _needs_cef_count)
set(_skipped "")
foreach(_source IN LISTS MORV_CHILD_NEEDS_CEF_HEADERS)
  file(RELATIVE_PATH _source ${PROJECT_SOURCE_DIR} ${_source})
  string(REPLACE "." "[.]" _source "${_source}")
  list(APPEND _skipped "${_source}")
endforeach()
list(JOIN _skipped ", " _skipped)
add_test(NAME msvc_like_warnings_cef_without_headers
         COMMAND ${CMAKE_COMMAND} -E env --unset=ZEL_CEF_HEADERS
                 ${_pass} ${_cef_mode} --headers ${CMAKE_BINARY_DIR}/no-cef-headers
                 ${MORV_CHILD_WITH_CEF_FLAGS})
set_tests_properties(msvc_like_warnings_cef_without_headers PROPERTIES TIMEOUT 900
  PASS_REGULAR_EXPRESSION
  "stand-in's headers[^\n]*: [1-9][0-9]* sources, 0 with warnings, ${_needs_cef_count} skipped: ${_skipped}\n")
