# Installs a build into a scratch prefix and checks that every file of the documented
# layout is there.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -DEXPECTED=<a,b,...> -P check_install.cmake
string(REPLACE "," ";" EXPECTED "${EXPECTED}")
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(missing)
foreach(path IN LISTS EXPECTED)
  if(EXISTS ${PREFIX}/${path})
    message(STATUS "installed: ${path}")
  else()
    list(APPEND missing ${path})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "missing from the install layout: ${missing}")
endif()

# The codec is shipped as source for the host's browser process: it must compile from the
# installed tree alone, with nothing but the installed include directory.
if(CXX AND EXISTS ${PREFIX}/src/morv_child/bridge/zel_wire_codec.cc)
  execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only -I ${PREFIX}/include
                          ${PREFIX}/src/morv_child/bridge/zel_wire_codec.cc
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the installed codec does not compile on its own:\n${errors}")
  endif()
  message(STATUS "the installed codec compiles with include/ alone")
endif()
