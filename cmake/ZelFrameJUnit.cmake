# JUnit 5 for zel-frame's Java tests, on every system that runs them:
#   ZEL_FRAME_JUNIT_COMPILE_PATH  what the tests compile against (a CMake list of jars)
#   ZEL_FRAME_JUNIT_CONSOLE       the console launcher that runs them
# Debian's where it is installed (cmake/ZelJUnit.cmake); elsewhere (the Windows job) the
# console launcher, which holds the Jupiter API and engine, from Maven Central, checked against
# the SHA-1 published beside it, unless ZEL_FRAME_JUNIT_CONSOLE names one already.
if(EXISTS /usr/share/java/junit-platform-console-standalone.jar)
  # The jars are the build machine's, also in the cross build, whose find calls otherwise look
  # under the target's root only.
  set(zel_frame_saved_root_mode "${CMAKE_FIND_ROOT_PATH_MODE_INCLUDE}")
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE NEVER)
  include(ZelJUnit)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE "${zel_frame_saved_root_mode}")
  set(ZEL_FRAME_JUNIT_CONSOLE ${ZEL_JUNIT_CONSOLE})
  set(ZEL_FRAME_JUNIT_COMPILE_PATH ${ZEL_JUNIT_API} ${ZEL_JUNIT_PARAMS} ${ZEL_APIGUARDIAN} ${ZEL_OPENTEST4J})
  return()
endif()

set(ZEL_FRAME_JUNIT_CONSOLE "" CACHE FILEPATH "JUnit's junit-platform-console-standalone jar")
if(NOT ZEL_FRAME_JUNIT_CONSOLE)
  set(version 1.11.4)
  set(name junit-platform-console-standalone-${version}.jar)
  set(url https://repo1.maven.org/maven2/org/junit/platform/junit-platform-console-standalone/${version}/${name})
  set(jar ${CMAKE_BINARY_DIR}/junit/${name})
  if(NOT EXISTS ${jar})
    file(DOWNLOAD ${url}.sha1 ${jar}.sha1 TLS_VERIFY ON STATUS status)
    list(GET status 0 status_code)
    file(READ ${jar}.sha1 sha1 LIMIT 40)
    if(NOT status_code EQUAL 0 OR NOT sha1 MATCHES "^[0-9a-f]+$")
      message(FATAL_ERROR "cannot read the SHA-1 of ${url}: ${status}")
    endif()
    file(DOWNLOAD ${url} ${jar} TLS_VERIFY ON STATUS status EXPECTED_HASH SHA1=${sha1})
    list(GET status 0 status_code)
    if(NOT status_code EQUAL 0)
      file(REMOVE ${jar})
      message(FATAL_ERROR "cannot download ${url}: ${status}")
    endif()
  endif()
  set(ZEL_FRAME_JUNIT_CONSOLE ${jar})
endif()
set(ZEL_FRAME_JUNIT_COMPILE_PATH ${ZEL_FRAME_JUNIT_CONSOLE})
