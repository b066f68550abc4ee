# Tests that run node against one of our addons (MORV_RENDERER_ADDON).
#
# Every such test runs node with --expose-gc (through NODE_OPTIONS, which node --test
# passes on to the process of every test file): the tests collect garbage for real between
# creating functions and releasing their contexts, where the runtime's weak callbacks run.
#
# With ZEL_SANITIZED_ADDON the addons are built with AddressSanitizer and UBSan and linked
# against the shared ASan runtime (-shared-libasan). The installed node carries no
# sanitizer runtime, so it is preloaded; node --test passes the environment on to the
# process of every test file. Leak detection stays off: V8 and Node keep memory until exit
# by design. Any report ends the process with a failure (UBSan does not recover).
if(ZEL_SANITIZED_ADDON)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                  OUTPUT_VARIABLE ZEL_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${ZEL_ASAN_RUNTIME}" OR NOT EXISTS "${ZEL_ASAN_RUNTIME}")
    message(FATAL_ERROR "ZEL_SANITIZED_ADDON: the shared ASan runtime of ${CMAKE_CXX_COMPILER} "
                        "was not found (${ZEL_ASAN_RUNTIME})")
  endif()
  set(ZEL_NODE_SANITIZER_ENV
    "LD_PRELOAD=${ZEL_ASAN_RUNTIME}"
    "ASAN_OPTIONS=detect_leaks=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

# Call after add_test and set_tests_properties(... ENVIRONMENT ...) of a node test of an
# addon: it runs node with garbage collection exposed; in a sanitized build also with the
# sanitizer runtime, and a companion test <test>_addon_sanitized checks, in the same
# environment, that the addon under test carries the sanitizer checks and that node loads
# it with the runtime and with garbage collection exposed.
function(zel_node_test_env)
  foreach(test IN LISTS ARGN)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "NODE_OPTIONS=--expose-gc")
  endforeach()
  if(NOT ZEL_SANITIZED_ADDON)
    return()
  endif()
  foreach(test IN LISTS ARGN)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${ZEL_NODE_SANITIZER_ENV})
    get_test_property(${test} ENVIRONMENT env)
    add_test(NAME ${test}_addon_sanitized
             COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/sanitized-addon-check.sh)
    set_tests_properties(${test}_addon_sanitized PROPERTIES ENVIRONMENT "${env}")
  endforeach()
endfunction()
