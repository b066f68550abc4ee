# JUnit 5 for the project's JVM tests (cliphold, zel-bridge-host, zel-frame), one lookup for all:
#   ZEL_JUNIT_CONSOLE        the console launcher that runs them
#   ZEL_JUNIT_COMPILE_JARS   what the tests compile against (a CMake list of jars): the Jupiter
#                            API, its parameterised tests and the classes their signatures name
# Debian's junit5 where it is installed; elsewhere (macOS, the Windows job) the console
# launcher, which holds the Jupiter API and engine, from Maven Central, checked against the
# SHA-1 published beside it, unless -DZEL_JUNIT_CONSOLE_JAR=<jar> names one already.

if(EXISTS /usr/share/java/junit-platform-console-standalone.jar)
  # The jars are the build machine's, also in the cross build, whose finds otherwise look
  # under the target's root only.
  foreach(jar junit-jupiter-api junit-jupiter-params apiguardian-api opentest4j
              junit-platform-console-standalone)
    string(MAKE_C_IDENTIFIER "ZEL_JAR_${jar}" var)
    find_file(${var} ${jar}.jar PATHS /usr/share/java NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
              REQUIRED)
  endforeach()
  set(ZEL_JUNIT_CONSOLE ${ZEL_JAR_junit_platform_console_standalone})
  set(ZEL_JUNIT_COMPILE_JARS ${ZEL_JAR_junit_jupiter_api} ${ZEL_JAR_junit_jupiter_params}
      ${ZEL_JAR_apiguardian_api} ${ZEL_JAR_opentest4j})
  return()
endif()

set(ZEL_JUNIT_CONSOLE_JAR "" CACHE FILEPATH "JUnit's junit-platform-console-standalone jar")
if(ZEL_JUNIT_CONSOLE_JAR)
  set(ZEL_JUNIT_CONSOLE ${ZEL_JUNIT_CONSOLE_JAR})
else()
  set(version 1.11.4)
  set(name junit-platform-console-standalone-${version}.jar)
  set(url https://repo1.maven.org/maven2/org/junit/platform/junit-platform-console-standalone/${version}/${name})
  set(ZEL_JUNIT_CONSOLE ${CMAKE_BINARY_DIR}/junit/${name})
  if(NOT EXISTS ${ZEL_JUNIT_CONSOLE})
    file(DOWNLOAD ${url}.sha1 ${ZEL_JUNIT_CONSOLE}.sha1 TLS_VERIFY ON STATUS status)
    list(GET status 0 status_code)
    file(READ ${ZEL_JUNIT_CONSOLE}.sha1 sha1 LIMIT 40)
    if(NOT status_code EQUAL 0 OR NOT sha1 MATCHES "^[0-9a-f]+$")
      message(FATAL_ERROR "cannot read the SHA-1 of ${url}: ${status}")
    endif()
    file(DOWNLOAD ${url} ${ZEL_JUNIT_CONSOLE} TLS_VERIFY ON STATUS status EXPECTED_HASH SHA1=${sha1})
    list(GET status 0 status_code)
    if(NOT status_code EQUAL 0)
      file(REMOVE ${ZEL_JUNIT_CONSOLE})
      message(FATAL_ERROR "cannot download ${url}: ${status}")
    endif()
  endif()
endif()
set(ZEL_JUNIT_COMPILE_JARS ${ZEL_JUNIT_CONSOLE})
