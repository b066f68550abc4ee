# Installs a build into a scratch prefix and checks that every file of the documented
# layout is there.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -DEXPECTED=<a,b,...> [-DCXX=<c++>]
#         [-DJAVAC=<javac> -DJAR=<jar>] -P check_install.cmake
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

# The host's Java library: its installed sources compile on their own with nothing but the
# JDK, and the jar holds the classes a host loads.
if(JAVAC AND JAR)
  file(GLOB bridge_java ${PREFIX}/java/org/quellyn/zelbridge/*.java)
  set(classes ${PREFIX}-java-classes)
  file(REMOVE_RECURSE ${classes})
  execute_process(COMMAND ${JAVAC} -encoding UTF-8 --release 17 -Xlint:all -Werror -d ${classes} ${bridge_java}
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  file(REMOVE_RECURSE ${classes})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the installed Java sources of the bridge do not compile on their own:\n${errors}")
  endif()
  execute_process(COMMAND ${JAR} --list --file ${PREFIX}/lib/zel-bridge-host.jar
                  RESULT_VARIABLE result OUTPUT_VARIABLE listing)
  foreach(class IN ITEMS ZelBridgeHost OutboundMessage ZelWire OriginAllowlist PageRequest)
    if(NOT result EQUAL 0 OR NOT listing MATCHES "org/quellyn/zelbridge/${class}.class")
      message(FATAL_ERROR "lib/zel-bridge-host.jar lacks org/quellyn/zelbridge/${class}.class")
    endif()
  endforeach()
  message(STATUS "the installed Java sources compile alone, and the jar holds the classes")
endif()
