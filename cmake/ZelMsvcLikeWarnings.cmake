# The warnings MSVC reports at /W4 (errors with /WX) for the sources of the windows-cef
# build, approximated with clang aimed at mingw-w64 (cmake/msvc_like_warnings.cjs has the
# flags and what each stands for), as tests of the Windows cross build:
#   msvc_like_warnings      every source of this build that the CEF build compiles too,
#                           tests included, with this build's own definitions and includes
#   msvc_like_warnings_cef  what the CEF build compiles with CEF's flags (morv_child.exe, its
#                           core, the end-to-end program) against CEF 143's own headers;
#                           skipped when they are not on this machine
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

add_test(NAME msvc_like_warnings_cef
         COMMAND ${_pass} cef ${_common} --headers "${ZEL_CEF_HEADERS}"
                 ${MORV_CHILD_WITH_CEF_FLAGS})
set_tests_properties(msvc_like_warnings_cef PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77)

# Without CEF 143's headers (a fresh clone, the Linux CI job) the test above is skipped, and
# the plain pass leaves morv_child.exe's own sources to it: then nothing checks them. They
# build against the CEF runtime stand-in here, whose headers have CEF's names and
# signatures, so they can be checked against those instead; only the end-to-end program's
# browser side needs CEF itself.
set(_exe_sources ${MORV_CHILD_WITH_CEF_FLAGS})
list(FILTER _exe_sources EXCLUDE REGEX "/real_cef_test/")
add_test(NAME msvc_like_warnings_cef_without_headers
         COMMAND ${CMAKE_COMMAND} -E env --unset=ZEL_CEF_HEADERS
                 ${_pass} cef ${_common} --headers ${CMAKE_BINARY_DIR}/no-cef-headers
                 ${_exe_sources})
set_tests_properties(msvc_like_warnings_cef_without_headers PROPERTIES TIMEOUT 900)
