# Debian's JUnit 5 for the JVM tests: cliphold's on Linux and the host's Java library's.
#   ZEL_JUNIT_COMPILE_PATH  what the tests compile against: the Jupiter API, its parameterised
#                           tests, and the classes their signatures name
#   ZEL_JUNIT_CONSOLE       the console launcher that runs them
find_file(ZEL_JUNIT_API junit-jupiter-api.jar PATHS /usr/share/java NO_DEFAULT_PATH REQUIRED)
find_file(ZEL_JUNIT_PARAMS junit-jupiter-params.jar PATHS /usr/share/java NO_DEFAULT_PATH REQUIRED)
find_file(ZEL_APIGUARDIAN apiguardian-api.jar PATHS /usr/share/java NO_DEFAULT_PATH REQUIRED)
find_file(ZEL_OPENTEST4J opentest4j.jar PATHS /usr/share/java NO_DEFAULT_PATH REQUIRED)
find_file(ZEL_JUNIT_CONSOLE junit-platform-console-standalone.jar PATHS /usr/share/java NO_DEFAULT_PATH REQUIRED)
set(ZEL_JUNIT_COMPILE_PATH ${ZEL_JUNIT_API}:${ZEL_JUNIT_PARAMS}:${ZEL_APIGUARDIAN}:${ZEL_OPENTEST4J})
