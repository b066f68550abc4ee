# Finds a JDK 22 or later, for zel-frame's Java library (the final foreign-function API):
# ZEL_JDK22_HOME if given, else JAVA_HOME, else the newest qualifying JDK under /usr/lib/jvm.
# A JDK is recognised by its "release" file and its tools; it runs on the build machine, also
# in the cross builds.
#   ZEL_JDK22_FOUND                       a JDK was found
#   ZEL_JDK22_FOUND_HOME, ZEL_JDK22_VERSION  its folder and major version
#   ZEL_JDK22_JAVA, _JAVAC, _JAR, _JAVADOC its tools
#   ZEL_JDK22_SEARCHED                    where it looked (for the report when none is found)
set(ZEL_JDK22_HOME "" CACHE PATH "A JDK 22 or later for zel-frame's Java library (empty: JAVA_HOME, then /usr/lib/jvm)")

if(CMAKE_HOST_WIN32)
  set(zel_jdk_exe .exe)
else()
  set(zel_jdk_exe "")
endif()

# The major version of the JDK in `home`, or 0 when it is none (or is not complete).
function(zel_jdk_major home out_var)
  set(major 0)
  set(tools java javac jar javadoc)
  set(complete TRUE)
  foreach(tool IN LISTS tools)
    if(NOT EXISTS "${home}/bin/${tool}${zel_jdk_exe}")
      set(complete FALSE)
    endif()
  endforeach()
  if(complete AND EXISTS "${home}/release")
    file(STRINGS "${home}/release" version_line REGEX "^JAVA_VERSION=")
    if(version_line MATCHES "^JAVA_VERSION=\"([0-9]+)")
      set(major ${CMAKE_MATCH_1})
    endif()
  endif()
  set(${out_var} ${major} PARENT_SCOPE)
endfunction()

set(ZEL_JDK22_FOUND FALSE)
if(ZEL_JDK22_HOME)
  set(candidates "${ZEL_JDK22_HOME}")
  set(ZEL_JDK22_SEARCHED "ZEL_JDK22_HOME=${ZEL_JDK22_HOME}")
else()
  set(candidates)
  if(DEFINED ENV{JAVA_HOME} AND NOT "$ENV{JAVA_HOME}" STREQUAL "")
    file(TO_CMAKE_PATH "$ENV{JAVA_HOME}" java_home)
    list(APPEND candidates "${java_home}")
  endif()
  file(GLOB jvm_folders LIST_DIRECTORIES TRUE /usr/lib/jvm/*)
  list(APPEND candidates ${jvm_folders})
  set(ZEL_JDK22_SEARCHED "JAVA_HOME and /usr/lib/jvm")
endif()

# JAVA_HOME (listed first) wins when it qualifies; otherwise the newest.
set(best_major 0)
set(best_home)
foreach(candidate IN LISTS candidates)
  zel_jdk_major("${candidate}" major)
  if(major GREATER_EQUAL 22 AND major GREATER best_major)
    set(best_major ${major})
    set(best_home "${candidate}")
    if(DEFINED java_home AND candidate STREQUAL java_home)
      break()
    endif()
  endif()
endforeach()

if(best_home)
  set(ZEL_JDK22_FOUND TRUE)
  set(ZEL_JDK22_VERSION ${best_major})
  set(ZEL_JDK22_JAVA "${best_home}/bin/java${zel_jdk_exe}")
  set(ZEL_JDK22_JAVAC "${best_home}/bin/javac${zel_jdk_exe}")
  set(ZEL_JDK22_JAR "${best_home}/bin/jar${zel_jdk_exe}")
  set(ZEL_JDK22_JAVADOC "${best_home}/bin/javadoc${zel_jdk_exe}")
  set(ZEL_JDK22_FOUND_HOME "${best_home}")
  message(STATUS "JDK ${best_major} for zel-frame's Java library: ${best_home}")
endif()
