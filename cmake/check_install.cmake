# Installs a build into a scratch prefix and checks that every file of the documented
# layout is there.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -DEXPECTED=<a,b,...> [-DCXX=<c++>]
#         [-DJAVAC=<javac> -DJAR=<jar>] [-DFRAME_JAVAC=<javac of a JDK 22 or later>]
#         -P check_install.cmake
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

# install.md: with lib/zel-frame.jar on its path, a host finds the DLL with
# ZelFrame.loadBesideJar(), which looks beside the jar and then in ../bin, where the layout puts
# it. The installed jar is asked itself, with the java beside FRAME_JAVAC. On Windows it loads
# the DLL; elsewhere the DLL cannot run, and the error names the file it found and tried.
if(FRAME_JAVAC AND EXISTS ${PREFIX}/lib/zel-frame.jar AND EXISTS ${PREFIX}/bin/zel_frame.dll)
  get_filename_component(jdk_bin ${FRAME_JAVAC} DIRECTORY)
  get_filename_component(exe_suffix ${FRAME_JAVAC} LAST_EXT)
  set(frame_java ${jdk_bin}/java${exe_suffix})
  set(finder ${PREFIX}-frame-finder/FindBesideJar.java)
  file(WRITE ${finder} [=[
public class FindBesideJar {
  public static void main(String[] args) {
    try {
      System.out.println("loaded " + org.quellyn.zelframe.ZelFrame.loadBesideJar().library());
    } catch (UnsatisfiedLinkError e) {
      System.out.println(e.getMessage());
    }
  }
}
]=])
  execute_process(COMMAND ${frame_java} --enable-native-access=ALL-UNNAMED
                          -cp ${PREFIX}/lib/zel-frame.jar ${finder}
                  RESULT_VARIABLE result OUTPUT_VARIABLE found ERROR_VARIABLE errors)
  file(REMOVE_RECURSE ${PREFIX}-frame-finder)
  file(REAL_PATH ${PREFIX}/bin/zel_frame.dll dll)
  file(TO_NATIVE_PATH ${dll} dll)
  if(CMAKE_HOST_WIN32)
    # Paths compare without case there, and the drive letter's case varies.
    string(TOLOWER "loaded ${dll}" expected)
    string(TOLOWER "${found}" found)
  else()
    set(expected "cannot load ${dll}:")
  endif()
  string(FIND "${found}" "${expected}" at)
  if(NOT result EQUAL 0 OR NOT at EQUAL 0)
    message(FATAL_ERROR "ZelFrame.loadBesideJar() from lib/zel-frame.jar does not take bin/zel_frame.dll: "
                        "expected \"${expected}\", got: ${found}${errors}")
  endif()
  message(STATUS "ZelFrame.loadBesideJar() from lib/zel-frame.jar takes bin/zel_frame.dll")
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

# A host's browser process has short names of its own: the codec keeps to its namespace,
# so a host that declares kText, kError or BridgeKind itself still compiles with it.
if(CXX AND EXISTS ${PREFIX}/include/morv_child/bridge/zel_wire_codec.h)
  set(host_source ${PREFIX}/host-check/host_names.cc)
  file(WRITE ${host_source} [=[
#include <cstdint>
enum HostKind { kBinary, kText, kRequest, kReply, kError };
struct BridgeKind {};
constexpr int kMaxMessageSize = 1;
#include "morv_child/bridge/zel_wire_codec.h"
bool RoundTrip() {
  const std::vector<std::uint8_t> bytes =
      zel_wire::EncodeWireMessage(zel_wire::kText, 0, "chat", "hi", 2);
  const std::optional<zel_wire::WireMessageView> view =
      zel_wire::DecodeWireMessage(bytes.data(), bytes.size());
  return view && view->kind == zel_wire::kText && kText == 1;
}
]=])
  execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only -I ${PREFIX}/include ${host_source}
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the installed codec clashes with a host's own names:\n${errors}")
  endif()
  message(STATUS "the installed codec keeps to namespace zel_wire")
endif()

# typings/ is copied as a whole into a page's sources: it must hold the declaration file
# alone (an example page in it would be compiled with the page's own scripts).
file(GLOB_RECURSE typings RELATIVE ${PREFIX}/typings ${PREFIX}/typings/*)
if(NOT typings STREQUAL "zel-bridge.d.ts")
  message(FATAL_ERROR "typings/ must hold zel-bridge.d.ts alone, holds: ${typings}")
endif()

# With node and the TypeScript compiler: typings/ copied into a page whose own script has
# a start() of its own, as the install guide says, compiles; and so does the installed
# example against the installed typings.
if(NODE AND TSC)
  set(page ${PREFIX}/page-check)
  file(REMOVE_RECURSE ${page})
  file(COPY ${PREFIX}/typings DESTINATION ${page})
  file(WRITE ${page}/page.ts [=[
function start(): void {
  if (typeof zelBridge !== "undefined") zelBridge.sendText("status", "ready");
}
start();
]=])
  file(WRITE ${page}/tsconfig.json [=[
{ "compilerOptions": { "target": "ES2022", "lib": ["ES2024", "DOM"], "strict": true,
                       "noEmit": true, "types": [] },
  "include": ["typings/**/*", "page.ts"] }
]=])
  foreach(project IN ITEMS ${page} ${PREFIX}/examples/page)
    execute_process(COMMAND ${NODE} ${TSC} -p ${project} --pretty false
                    RESULT_VARIABLE result OUTPUT_VARIABLE errors ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "the installed typings do not compile in ${project}:\n${errors}")
    endif()
  endforeach()
  message(STATUS "the installed typings compile in a page of its own and with the example")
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
  foreach(class IN ITEMS ZelBridgeHost OutboundMessage ZelWire OriginAllowlist ExactOrigins PageRequest)
    if(NOT result EQUAL 0 OR NOT listing MATCHES "org/quellyn/zelbridge/${class}.class")
      message(FATAL_ERROR "lib/zel-bridge-host.jar lacks org/quellyn/zelbridge/${class}.class")
    endif()
  endforeach()
  message(STATUS "the installed Java sources compile alone, and the jar holds the classes")
endif()

# zel-frame's installed sources compile on their own with nothing but a JDK 22 or later.
if(FRAME_JAVAC)
  file(GLOB_RECURSE frame_java ${PREFIX}/java/org/quellyn/zelframe/*.java)
  set(classes ${PREFIX}-frame-classes)
  file(REMOVE_RECURSE ${classes})
  execute_process(COMMAND ${FRAME_JAVAC} -encoding UTF-8 --release 22 -Xlint:all -Werror -d ${classes}
                          ${frame_java}
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  file(REMOVE_RECURSE ${classes})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the installed Java sources of zel-frame do not compile on their own:\n${errors}")
  endif()
  message(STATUS "the installed zel-frame sources compile alone")
endif()
