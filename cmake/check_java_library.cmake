# Checks a Java library made by zel_java_library (cmake/ZelJavaLibrary.cmake) as its users get
# it: the library's install component is installed into a scratch prefix first.
#
#   cmake -DBUILD_DIR= -DCOMPONENT= -DGROUP= -DARTIFACT= -DVERSION= -DMODULE= -DRELEASE=
#         -DSOURCE_DIR= -DJAVA= -DJAVAC= -DJAR= -DSCRATCH=<folder> -DSTEP=artifact
#         -P check_java_library.cmake
#   ... -DSTEP=consumer -DMVN=<mvn or empty> -DDEBIAN_REPOSITORY=<folder>
#       [-DCONSUMER_SOURCE=<Main.java>] -P check_java_library.cmake
#
# STEP artifact: the repository layout, every checksum, the metadata, the POM as a resolver
# reads it, the module descriptor, the class file version and the contents of the three jars.
# STEP consumer: a modular Maven project resolves the library by its coordinates from the
# installed layout, offline, compiles against it with -Xlint:all -Werror and runs on the module
# path. Without mvn or Debian's compiler plugin it prints "check_java_library: skipped".

function(fail text)
  message(FATAL_ERROR "check_java_library (${GROUP}:${ARTIFACT}:${VERSION}): ${text}")
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    fail("${command} failed (${result}):\n${output}")
  endif()
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

if(STEP STREQUAL "consumer" AND NOT MVN)
  message(STATUS "check_java_library: skipped: no mvn on this machine")
  return()
endif()

file(REMOVE_RECURSE ${SCRATCH})
set(prefix ${SCRATCH}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component ${COMPONENT})

string(REPLACE "." "/" group_path ${GROUP})
set(repository ${prefix}/maven)
set(artifact_dir ${repository}/${group_path}/${ARTIFACT})
set(version_dir ${artifact_dir}/${VERSION})
set(base ${version_dir}/${ARTIFACT}-${VERSION})

# The packages that module-info.java exports.
file(READ ${SOURCE_DIR}/module-info.java module_info)
string(REGEX MATCHALL "exports[ \t\r\n]+[A-Za-z0-9_.]+" exports "${module_info}")
list(TRANSFORM exports REPLACE "exports[ \t\r\n]+" "")
if(NOT exports)
  fail("module-info.java exports no package")
endif()

if(STEP STREQUAL "artifact")
  # Every file a resolver asks for, with the checksums it compares.
  set(files ${artifact_dir}/maven-metadata.xml ${base}.pom ${base}.jar ${base}-sources.jar
      ${base}-javadoc.jar)
  foreach(file IN LISTS files)
    if(NOT EXISTS ${file})
      fail("missing from the repository layout: ${file}")
    endif()
    foreach(algorithm IN ITEMS SHA1 MD5)
      string(TOLOWER ${algorithm} extension)
      if(NOT EXISTS ${file}.${extension})
        fail("no ${extension} beside ${file}")
      endif()
      file(${algorithm} ${file} expected)
      file(READ ${file}.${extension} written)
      string(STRIP "${written}" written)
      if(NOT written STREQUAL expected)
        fail("${file}.${extension} holds ${written}, the file's ${algorithm} is ${expected}")
      endif()
    endforeach()
  endforeach()

  # The metadata names this version as the release.
  file(READ ${artifact_dir}/maven-metadata.xml metadata)
  foreach(element IN ITEMS "<groupId>${GROUP}</groupId>" "<artifactId>${ARTIFACT}</artifactId>"
                          "<release>${VERSION}</release>" "<version>${VERSION}</version>")
    string(FIND "${metadata}" "${element}" at)
    if(at LESS 0)
      fail("maven-metadata.xml lacks ${element}")
    endif()
  endforeach()

  # The POM as a resolver reads it: model 4.0.0, these coordinates, a jar, and nothing that
  # would send the resolver elsewhere (no parent, no dependencies, no repositories).
  file(READ ${base}.pom pom)
  foreach(element IN ITEMS "<modelVersion>4.0.0</modelVersion>" "<groupId>${GROUP}</groupId>"
                          "<artifactId>${ARTIFACT}</artifactId>" "<version>${VERSION}</version>"
                          "<packaging>jar</packaging>")
    string(FIND "${pom}" "${element}" at)
    if(at LESS 0)
      fail("the POM lacks ${element}")
    endif()
  endforeach()
  foreach(element IN ITEMS "<parent>" "<dependencies>" "<repositories>" "<dependencyManagement>")
    string(FIND "${pom}" "${element}" at)
    if(NOT at LESS 0)
      fail("the POM has ${element}: a resolver would need more than this layout")
    endif()
  endforeach()

  # The module descriptor: the module's name, its version and the exported packages.
  run(${JAR} --describe-module --file ${base}.jar)
  if(NOT run_output MATCHES "^${MODULE}@${VERSION} ")
    fail("the jar's module is not ${MODULE}@${VERSION}:\n${run_output}")
  endif()
  foreach(package IN LISTS exports)
    if(NOT run_output MATCHES "\nexports ${package}\n")
      fail("the module does not export ${package}:\n${run_output}")
    endif()
  endforeach()

  # Class files for the release: major version = release + 44.
  set(unpacked ${SCRATCH}/jar)
  file(MAKE_DIRECTORY ${unpacked})
  run(${CMAKE_COMMAND} -E chdir ${unpacked} ${CMAKE_COMMAND} -E tar xf ${base}.jar)
  file(READ ${unpacked}/module-info.class major OFFSET 6 LIMIT 2 HEX)
  math(EXPR expected_major "${RELEASE} + 44" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR major "0x${major}" OUTPUT_FORMAT HEXADECIMAL)
  if(NOT major STREQUAL expected_major)
    fail("class files of version ${major}, not ${expected_major} (Java ${RELEASE})")
  endif()

  # The sources jar holds every source file, module-info.java included.
  run(${JAR} --list --file ${base}-sources.jar)
  set(listing "\n${run_output}")
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.java)
  foreach(source IN LISTS sources)
    string(FIND "${listing}" "\n${source}\n" at)
    if(at LESS 0)
      fail("the sources jar lacks ${source}")
    endif()
  endforeach()

  # The Javadoc jar documents the module and each exported package.
  run(${JAR} --list --file ${base}-javadoc.jar)
  set(listing "\n${run_output}")
  set(pages index.html element-list ${MODULE}/module-summary.html)
  foreach(package IN LISTS exports)
    string(REPLACE "." "/" package_path ${package})
    list(APPEND pages ${MODULE}/${package_path}/package-summary.html)
  endforeach()
  foreach(page IN LISTS pages)
    string(FIND "${listing}" "\n${page}\n" at)
    if(at LESS 0)
      fail("the Javadoc jar lacks ${page}")
    endif()
  endforeach()
  message(STATUS "${GROUP}:${ARTIFACT}:${VERSION}: repository layout, checksums, POM, module "
                 "${MODULE}, Java ${RELEASE} class files, sources and Javadoc jars")
  return()
endif()

if(NOT STEP STREQUAL "consumer")
  fail("unknown STEP ${STEP}")
endif()

# ---- A consumer project, resolving by coordinates with Maven offline -----------------------
# Maven's plugins come from Debian's repository (the packages libmaven-compiler-plugin-java and
# libmaven-resources-plugin-java); the compiler plugin's version is the one Debian ships.
file(GLOB compiler_plugins
     ${DEBIAN_REPOSITORY}/org/apache/maven/plugins/maven-compiler-plugin/*/maven-compiler-plugin-*.jar)
if(NOT compiler_plugins)
  message(STATUS "check_java_library: skipped: no maven-compiler-plugin in ${DEBIAN_REPOSITORY}")
  return()
endif()
list(SORT compiler_plugins COMPARE NATURAL)
list(GET compiler_plugins -1 compiler_plugin)
get_filename_component(compiler_plugin_version ${compiler_plugin} DIRECTORY)
get_filename_component(compiler_plugin_version ${compiler_plugin_version} NAME)

# The JDK whose javac was given runs Maven, so the consumer compiles for the same release.
file(REAL_PATH ${JAVAC} javac_path)
get_filename_component(jdk_home ${javac_path} DIRECTORY)
get_filename_component(jdk_home ${jdk_home} DIRECTORY)

set(consumer ${SCRATCH}/consumer)
set(local ${SCRATCH}/local-repository)
file(WRITE ${SCRATCH}/settings.xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<settings>
  <localRepository>${local}</localRepository>
  <mirrors>
    <!-- Everything but the library from Debian's repository on this machine. -->
    <mirror><id>debian</id><mirrorOf>*,!zel</mirrorOf><url>file://${DEBIAN_REPOSITORY}</url></mirror>
  </mirrors>
  <profiles>
    <profile>
      <id>zel</id>
      <repositories>
        <repository>
          <id>zel</id>
          <url>file://${repository}</url>
          <releases><checksumPolicy>fail</checksumPolicy></releases>
          <snapshots><enabled>false</enabled></snapshots>
        </repository>
      </repositories>
    </profile>
  </profiles>
  <activeProfiles><activeProfile>zel</activeProfile></activeProfiles>
</settings>
")
# The sources and the Javadoc by their classifiers, as an IDE asks for them; test scope keeps
# them off the compile path.
file(WRITE ${consumer}/pom.xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<project xmlns=\"http://maven.apache.org/POM/4.0.0\">
  <modelVersion>4.0.0</modelVersion>
  <groupId>zel.consumer</groupId>
  <artifactId>consumer</artifactId>
  <version>1</version>
  <properties>
    <maven.compiler.release>${RELEASE}</maven.compiler.release>
    <project.build.sourceEncoding>UTF-8</project.build.sourceEncoding>
  </properties>
  <dependencies>
    <dependency>
      <groupId>${GROUP}</groupId><artifactId>${ARTIFACT}</artifactId><version>${VERSION}</version>
    </dependency>
    <dependency>
      <groupId>${GROUP}</groupId><artifactId>${ARTIFACT}</artifactId><version>${VERSION}</version>
      <classifier>sources</classifier><scope>test</scope>
    </dependency>
    <dependency>
      <groupId>${GROUP}</groupId><artifactId>${ARTIFACT}</artifactId><version>${VERSION}</version>
      <classifier>javadoc</classifier><scope>test</scope>
    </dependency>
  </dependencies>
  <build>
    <plugins>
      <plugin>
        <groupId>org.apache.maven.plugins</groupId>
        <artifactId>maven-compiler-plugin</artifactId>
        <version>${compiler_plugin_version}</version>
        <configuration>
          <compilerArgs><arg>-Xlint:all</arg><arg>-Werror</arg></compilerArgs>
        </configuration>
      </plugin>
    </plugins>
  </build>
</project>
")
file(WRITE ${consumer}/src/main/java/module-info.java
     "module zel.consumer {\n  requires ${MODULE};\n}\n")
file(MAKE_DIRECTORY ${consumer}/src/main/java/zel/consumer)
if(CONSUMER_SOURCE)
  file(COPY_FILE ${CONSUMER_SOURCE} ${consumer}/src/main/java/zel/consumer/Main.java)
else()
  file(WRITE ${consumer}/src/main/java/zel/consumer/Main.java "package zel.consumer;

/** Finds the library's module. */
public final class Main {
  private Main() {}

  /**
   * Exits with 1 when the module is missing.
   *
   * @param args not used
   */
  public static void main(String[] args) {
    if (ModuleLayer.boot().findModule(\"${MODULE}\").isEmpty()) System.exit(1);
  }
}
")
endif()

# Offline for every network protocol; file repositories stay reachable.
run(${CMAKE_COMMAND} -E env JAVA_HOME=${jdk_home}
    ${MVN} -B -q -o -Daether.offline.protocols=file -s ${SCRATCH}/settings.xml
    -f ${consumer}/pom.xml test-compile)
set(resolved ${local}/${group_path}/${ARTIFACT}/${VERSION}/${ARTIFACT}-${VERSION})
foreach(file IN ITEMS ${resolved}.pom ${resolved}.jar ${resolved}-sources.jar ${resolved}-javadoc.jar)
  if(NOT EXISTS ${file})
    fail("Maven did not resolve ${file}")
  endif()
endforeach()
run(${JAVA} --module-path ${consumer}/target/classes:${resolved}.jar
    --module zel.consumer/zel.consumer.Main)
message(STATUS "${GROUP}:${ARTIFACT}:${VERSION}: resolved by Maven ${compiler_plugin_version} "
               "plugins offline; the modular consumer compiles with -Werror and runs")
