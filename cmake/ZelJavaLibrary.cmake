# A Java library of this project as Java developers consume one: a modular jar, its sources
# and its Javadoc, described by a POM and laid out as a Maven repository, made with the JDK's
# own tools (no Maven needed to make it).
#
#   include(ZelJavaLibrary)
#   zel_java_library(<target>
#     GROUP <groupId>                 e.g. org.quellyn
#     ARTIFACT <artifactId>           e.g. zel-bridge-host
#     VERSION <version>               e.g. ${PROJECT_VERSION}
#     MODULE <module name>            e.g. org.quellyn.zelbridge; SOURCE_DIR/module-info.java
#                                     declares it
#     SOURCE_DIR <folder>             module-info.java and the package folders beneath it
#     RELEASE <Java release>          e.g. 17; for javac, javadoc and the consumer check
#     [NAME <text>]                   the POM's <name> (default: the artifact id)
#     [DESCRIPTION <text>]            the POM's <description>
#     [JDK_HOME <folder>]             the JDK whose bin/ has javac, jar, javadoc, java (default:
#                                     the tools FindJava found, Java_JAVAC_EXECUTABLE and so on)
#     [JAR_DESTINATION <dir>]         also install the jar as <dir>/<artifact>.jar
#     [SOURCES_DESTINATION <dir>]     also install the package folders (not module-info.java),
#                                     for hosts that compile the sources into their own code
#     [CONSUMER_SOURCE <file>]        the consumer check's program: a Java file declaring
#                                     `package zel.consumer; public final class Main` with a
#                                     main that exits 0 when the library works (default: one
#                                     that only finds the module)
#   )
#
# What it makes, all with the target <target> (part of ALL):
#   the jar                <build>/<artifact>-<version>.jar, classes compiled with --release
#                          <RELEASE> -Xlint:all -Werror, the module version recorded
#   the sources jar        <artifact>-<version>-sources.jar: module-info.java and the packages
#   the Javadoc jar        <artifact>-<version>-javadoc.jar, from javadoc -Xdoclint:all -Werror
#   the POM                <artifact>-<version>.pom (coordinates, name, description; no
#                          dependencies, no parent)
#   the repository layout  ${CMAKE_BINARY_DIR}/maven/<group as folders>/<artifact>/: the four
#                          files under <version>/, maven-metadata.xml, a .sha1 and a .md5 beside
#                          every file
# In the caller's scope: <target>_JAR, <target>_SOURCES_JAR, <target>_JAVADOC_JAR, <target>_POM
# (paths in the build tree) and <target>_REPOSITORY_PATH (<group as folders>/<artifact>).
#
# Installed (COMPONENT <artifact>): maven/<group as folders>/<artifact>/ as laid out above, and
# what JAR_DESTINATION and SOURCES_DESTINATION ask for.
#
# Tests, when the project builds them (ZEL_TESTS):
#   <target>_artifact        installs the component into a scratch prefix and checks the
#                            repository layout, the checksums, the POM as a resolver reads it,
#                            the module descriptor and the contents of the three jars
#   <target>_maven_consumer  a modular Maven project that depends on <group>:<artifact>:<version>
#                            (and its sources and Javadoc) resolves it from the installed layout
#                            with Maven offline, plugins from Debian's /usr/share/maven-repo,
#                            compiles with -Xlint:all -Werror and runs CONSUMER_SOURCE on the
#                            module path; skipped without mvn or Debian's compiler plugin

set(ZEL_JAVA_LIBRARY_FILE ${CMAKE_CURRENT_LIST_FILE})

# ---- Build step (cmake -P this file): the repository layout with checksums and metadata -----
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  # -DREPOSITORY=<maven root> -DGROUP_PATH= -DARTIFACT= -DVERSION= -DFILES=<a,b,...>
  string(REPLACE "," ";" FILES "${FILES}")
  set(artifact_dir ${REPOSITORY}/${GROUP_PATH}/${ARTIFACT})
  set(version_dir ${artifact_dir}/${VERSION})
  file(REMOVE_RECURSE ${artifact_dir})
  file(MAKE_DIRECTORY ${version_dir})
  string(REPLACE "/" "." group "${GROUP_PATH}")
  string(TIMESTAMP updated "%Y%m%d%H%M%S" UTC)
  file(WRITE ${artifact_dir}/maven-metadata.xml
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<metadata>
  <groupId>${group}</groupId>
  <artifactId>${ARTIFACT}</artifactId>
  <versioning>
    <latest>${VERSION}</latest>
    <release>${VERSION}</release>
    <versions>
      <version>${VERSION}</version>
    </versions>
    <lastUpdated>${updated}</lastUpdated>
  </versioning>
</metadata>
")
  set(staged ${artifact_dir}/maven-metadata.xml)
  foreach(file IN LISTS FILES)
    get_filename_component(name ${file} NAME)
    file(COPY_FILE ${file} ${version_dir}/${name})
    list(APPEND staged ${version_dir}/${name})
  endforeach()
  # Resolvers compare each download with the checksum files beside it.
  foreach(file IN LISTS staged)
    foreach(algorithm IN ITEMS SHA1 MD5)
      file(${algorithm} ${file} sum)
      string(TOLOWER ${algorithm} extension)
      file(WRITE ${file}.${extension} "${sum}")
    endforeach()
  endforeach()
  return()
endif()

# Text for an XML element's content.
function(zel_java_xml_text out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(zel_java_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg ""
    "GROUP;ARTIFACT;VERSION;MODULE;SOURCE_DIR;RELEASE;NAME;DESCRIPTION;JDK_HOME;JAR_DESTINATION;SOURCES_DESTINATION;CONSUMER_SOURCE"
    "")
  foreach(required IN ITEMS GROUP ARTIFACT VERSION MODULE SOURCE_DIR RELEASE)
    if(NOT arg_${required})
      message(FATAL_ERROR "zel_java_library(${target}): ${required} is required")
    endif()
  endforeach()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zel_java_library(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_NAME)
    set(arg_NAME ${arg_ARTIFACT})
  endif()
  get_filename_component(source_dir ${arg_SOURCE_DIR} ABSOLUTE)
  if(NOT EXISTS ${source_dir}/module-info.java)
    message(FATAL_ERROR "zel_java_library(${target}): ${source_dir}/module-info.java is missing")
  endif()

  if(arg_JDK_HOME)
    # The JDK runs on the build machine: its suffix, not the target's (a cross build for
    # Windows on Linux has ".exe" as CMAKE_EXECUTABLE_SUFFIX).
    set(host_suffix "")
    if(CMAKE_HOST_WIN32)
      set(host_suffix .exe)
    endif()
    foreach(tool IN ITEMS javac jar javadoc java)
      set(${tool} ${arg_JDK_HOME}/bin/${tool}${host_suffix})
    endforeach()
  else()
    set(javac ${Java_JAVAC_EXECUTABLE})
    set(jar ${Java_JAR_EXECUTABLE})
    set(java ${Java_JAVA_EXECUTABLE})
    set(javadoc ${Java_JAVADOC_EXECUTABLE})
    if(NOT javadoc AND javac)
      get_filename_component(jdk_bin ${javac} DIRECTORY)
      set(javadoc ${jdk_bin}/javadoc)
    endif()
  endif()
  foreach(tool IN ITEMS javac jar javadoc java)
    if(NOT ${tool})
      message(FATAL_ERROR "zel_java_library(${target}): no ${tool}; find_package(Java COMPONENTS Development) first or give JDK_HOME")
    endif()
  endforeach()

  string(REPLACE "." "/" group_path ${arg_GROUP})
  set(base ${arg_ARTIFACT}-${arg_VERSION})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(classes ${out}/classes)
  set(javadoc_dir ${out}/javadoc)
  set(jar_file ${out}/${base}.jar)
  set(sources_jar ${out}/${base}-sources.jar)
  set(javadoc_jar ${out}/${base}-javadoc.jar)
  set(pom ${out}/${base}.pom)
  set(repository ${CMAKE_BINARY_DIR}/maven)
  set(staged_stamp ${out}/repository.stamp)

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${source_dir}/*.java)

  zel_java_xml_text(pom_name "${arg_NAME}")
  zel_java_xml_text(pom_description "${arg_DESCRIPTION}")
  file(CONFIGURE OUTPUT ${pom} @ONLY CONTENT
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<project xmlns=\"http://maven.apache.org/POM/4.0.0\"
         xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"
         xsi:schemaLocation=\"http://maven.apache.org/POM/4.0.0 https://maven.apache.org/xsd/maven-4.0.0.xsd\">
  <modelVersion>4.0.0</modelVersion>
  <groupId>${arg_GROUP}</groupId>
  <artifactId>${arg_ARTIFACT}</artifactId>
  <version>${arg_VERSION}</version>
  <packaging>jar</packaging>
  <name>${pom_name}</name>
  <description>${pom_description}</description>
</project>
")

  set(common_flags -encoding UTF-8 --release ${arg_RELEASE})
  add_custom_command(
    OUTPUT ${jar_file}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${classes}
    COMMAND ${javac} ${common_flags} -Xlint:all -Werror -d ${classes} ${sources}
    COMMAND ${jar} --create --file ${jar_file} --module-version ${arg_VERSION} -C ${classes} .
    DEPENDS ${sources}
    COMMENT "Compiling the Java library ${arg_GROUP}:${arg_ARTIFACT}"
    VERBATIM)
  add_custom_command(
    OUTPUT ${sources_jar}
    COMMAND ${jar} --create --file ${sources_jar} -C ${source_dir} .
    DEPENDS ${sources}
    COMMENT "Packing the sources of ${arg_ARTIFACT}"
    VERBATIM)
  add_custom_command(
    OUTPUT ${javadoc_jar}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${javadoc_dir}
    COMMAND ${javadoc} ${common_flags} -quiet -Xdoclint:all -Werror -docencoding UTF-8
            -charset UTF-8 -d ${javadoc_dir} ${sources}
    COMMAND ${jar} --create --file ${javadoc_jar} -C ${javadoc_dir} .
    DEPENDS ${sources}
    COMMENT "Writing the Javadoc of ${arg_ARTIFACT}"
    VERBATIM)
  add_custom_command(
    OUTPUT ${staged_stamp}
    COMMAND ${CMAKE_COMMAND} -DREPOSITORY=${repository} -DGROUP_PATH=${group_path}
            -DARTIFACT=${arg_ARTIFACT} -DVERSION=${arg_VERSION}
            "-DFILES=${pom},${jar_file},${sources_jar},${javadoc_jar}"
            -P ${ZEL_JAVA_LIBRARY_FILE}
    COMMAND ${CMAKE_COMMAND} -E touch ${staged_stamp}
    DEPENDS ${pom} ${jar_file} ${sources_jar} ${javadoc_jar} ${ZEL_JAVA_LIBRARY_FILE}
    COMMENT "Laying out ${arg_GROUP}:${arg_ARTIFACT}:${arg_VERSION} as a Maven repository"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${staged_stamp})
  set_target_properties(${target} PROPERTIES
    ZEL_JAVA_JAR ${jar_file} ZEL_JAVA_SOURCES_JAR ${sources_jar}
    ZEL_JAVA_JAVADOC_JAR ${javadoc_jar} ZEL_JAVA_POM ${pom})

  install(DIRECTORY ${repository}/${group_path}/${arg_ARTIFACT}
          DESTINATION maven/${group_path} COMPONENT ${arg_ARTIFACT})
  if(arg_JAR_DESTINATION)
    install(FILES ${jar_file} DESTINATION ${arg_JAR_DESTINATION} RENAME ${arg_ARTIFACT}.jar
            COMPONENT ${arg_ARTIFACT})
  endif()
  if(arg_SOURCES_DESTINATION)
    install(DIRECTORY ${source_dir}/ DESTINATION ${arg_SOURCES_DESTINATION}
            COMPONENT ${arg_ARTIFACT} FILES_MATCHING PATTERN "*.java" PATTERN "module-info.java" EXCLUDE)
  endif()

  if(ZEL_TESTS)
    set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${target}-check)
    set(check_args -DBUILD_DIR=${CMAKE_BINARY_DIR} -DCOMPONENT=${arg_ARTIFACT}
        -DGROUP=${arg_GROUP} -DARTIFACT=${arg_ARTIFACT} -DVERSION=${arg_VERSION}
        -DMODULE=${arg_MODULE} -DRELEASE=${arg_RELEASE} -DSOURCE_DIR=${source_dir}
        -DJAVA=${java} -DJAVAC=${javac} -DJAR=${jar})
    add_test(NAME ${target}_artifact
      COMMAND ${CMAKE_COMMAND} ${check_args} -DSCRATCH=${scratch}/artifact -DSTEP=artifact
              -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_java_library.cmake)
    find_program(ZEL_MVN mvn)
    set(consumer_source)
    if(arg_CONSUMER_SOURCE)
      get_filename_component(consumer_source ${arg_CONSUMER_SOURCE} ABSOLUTE)
    endif()
    add_test(NAME ${target}_maven_consumer
      COMMAND ${CMAKE_COMMAND} ${check_args} -DSCRATCH=${scratch}/consumer -DSTEP=consumer
              -DMVN=${ZEL_MVN} -DDEBIAN_REPOSITORY=/usr/share/maven-repo
              -DCONSUMER_SOURCE=${consumer_source}
              -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_java_library.cmake)
    set_tests_properties(${target}_maven_consumer PROPERTIES TIMEOUT 300
      SKIP_REGULAR_EXPRESSION "check_java_library: skipped")
  endif()

  set(${target}_JAR ${jar_file} PARENT_SCOPE)
  set(${target}_SOURCES_JAR ${sources_jar} PARENT_SCOPE)
  set(${target}_JAVADOC_JAR ${javadoc_jar} PARENT_SCOPE)
  set(${target}_POM ${pom} PARENT_SCOPE)
  set(${target}_REPOSITORY_PATH ${group_path}/${arg_ARTIFACT} PARENT_SCOPE)
endfunction()
