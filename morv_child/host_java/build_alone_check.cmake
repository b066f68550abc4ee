# Configures and builds morv_child/host_java as a project of its own, as a Java developer
# builds the library with nothing but CMake and a JDK, and checks what it made.
#   cmake -DSOURCE_DIR=<host_java> -DBINARY_DIR=<scratch> -DJAR=<jar file name> -P build_alone_check.cmake
file(REMOVE_RECURSE ${BINARY_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -DZEL_TESTS=OFF
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring ${SOURCE_DIR} on its own failed:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building ${SOURCE_DIR} on its own failed:\n${output}")
endif()
foreach(file IN ITEMS zel_bridge_java/${JAR} maven/org/quellyn/zel-bridge-host/maven-metadata.xml)
  if(NOT EXISTS ${BINARY_DIR}/${file})
    message(FATAL_ERROR "built on its own, ${SOURCE_DIR} made no ${file}")
  endif()
endforeach()
file(REMOVE_RECURSE ${BINARY_DIR})
message(STATUS "the library builds on its own: ${JAR} and its repository layout")
