# What `cmake --install` puts into the prefix: one layout that a host copies as a whole.
#
#   bin/morv_child.exe           Windows builds: CEF's subprocess executable
#   bin/zel_frame.dll            Windows builds: window frame and browser-window embedding
#   lib/libcliphold.dylib        macOS build (lib/libcliphold.so from the Linux GNUstep build)
#   include/zel_frame.h          exports, TitleBarLayout and callback types of zel_frame
#   include/morv_child/bridge/zel_wire_codec.h, src/morv_child/bridge/zel_wire_codec.cc
#                                the "ZEL" wire codec, compiled into the host's browser process
#   java/org/quellyn/cliphold/NSPasteboardAPI.java   the Java class that binds cliphold
#   maven/org/quellyn/zel-bridge-host/<version>/  the host's end of the page bridge in Java as a
#                                Maven repository: POM, jar, sources and Javadoc jars (where a JDK
#                                built them; cmake/ZelJavaLibrary.cmake installs them)
#   lib/zel-bridge-host.jar      the same jar, for a class path or a module path
#   java/org/quellyn/zelbridge/*.java  its sources, to compile into the host instead
#   maven/org/quellyn/zel-frame/<version>/, lib/zel-frame.jar, java/org/quellyn/zelframe/*.java
#                                zel_frame.dll from Java (Java 22 or later), in the same three
#                                forms (where a JDK 22 or later built it)
#   typings/zel-bridge.d.ts      TypeScript declarations of the page's zelBridge object, alone,
#                                so that the folder can be copied into a page's sources
#   examples/page/page.ts, examples/page/tsconfig.json
#                                the example page, checked against ../../typings
#
# docs/install.md describes the layout for the host's developers.
include(GNUInstallDirs)

set(ZEL_INSTALL_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

if(TARGET morv_child)
  install(TARGETS morv_child RUNTIME DESTINATION bin)
endif()
if(TARGET zel_frame)
  install(TARGETS zel_frame RUNTIME DESTINATION bin LIBRARY DESTINATION lib ARCHIVE DESTINATION lib)
endif()
if(TARGET cliphold)
  install(TARGETS cliphold LIBRARY DESTINATION lib)
endif()

install(FILES ${ZEL_INSTALL_SOURCE_ROOT}/zel_frame/zel_frame.h DESTINATION include)
install(FILES ${ZEL_INSTALL_SOURCE_ROOT}/cliphold/java/org/quellyn/cliphold/NSPasteboardAPI.java
        DESTINATION java/org/quellyn/cliphold)
# Without a JDK (possible only against a real CEF distribution) the library's sources alone.
if(NOT TARGET zel_bridge_java)
  file(GLOB ZEL_INSTALL_BRIDGE_JAVA ${ZEL_INSTALL_SOURCE_ROOT}/morv_child/host_java/src/org/quellyn/zelbridge/*.java)
  install(FILES ${ZEL_INSTALL_BRIDGE_JAVA} DESTINATION java/org/quellyn/zelbridge)
endif()
install(FILES ${ZEL_INSTALL_SOURCE_ROOT}/morv_child/bridge/zel_wire_codec.h DESTINATION include/morv_child/bridge)
install(FILES ${ZEL_INSTALL_SOURCE_ROOT}/morv_child/bridge/zel_wire_codec.cc DESTINATION src/morv_child/bridge)
install(FILES ${ZEL_INSTALL_SOURCE_ROOT}/morv_child/typings/zel-bridge.d.ts DESTINATION typings)
install(FILES ${ZEL_INSTALL_SOURCE_ROOT}/morv_child/examples/page/page.ts
              ${ZEL_INSTALL_SOURCE_ROOT}/morv_child/examples/page/tsconfig.json
        DESTINATION examples/page)

# The install layout, checked by installing into a scratch prefix.
if(ZEL_TESTS AND NOT ZEL_PLATFORM_FREE_ONLY)
  set(ZEL_INSTALL_EXPECTED include/zel_frame.h java/org/quellyn/cliphold/NSPasteboardAPI.java
      include/morv_child/bridge/zel_wire_codec.h src/morv_child/bridge/zel_wire_codec.cc
      typings/zel-bridge.d.ts examples/page/page.ts examples/page/tsconfig.json
      java/org/quellyn/zelbridge/ZelBridgeHost.java)
  set(ZEL_INSTALL_JAVA_CHECK)
  if(TARGET zel_bridge_java)
    set(zel_bridge_maven maven/org/quellyn/zel-bridge-host/${PROJECT_VERSION}/zel-bridge-host-${PROJECT_VERSION})
    list(APPEND ZEL_INSTALL_EXPECTED lib/zel-bridge-host.jar ${zel_bridge_maven}.pom
         ${zel_bridge_maven}.jar ${zel_bridge_maven}-sources.jar ${zel_bridge_maven}-javadoc.jar)
    set(ZEL_INSTALL_JAVA_CHECK -DJAVAC=${Java_JAVAC_EXECUTABLE} -DJAR=${Java_JAR_EXECUTABLE})
  endif()
  if(TARGET zel_frame_java)
    set(zel_frame_maven maven/org/quellyn/zel-frame/${PROJECT_VERSION}/zel-frame-${PROJECT_VERSION})
    list(APPEND ZEL_INSTALL_EXPECTED lib/zel-frame.jar java/org/quellyn/zelframe/ZelFrame.java
         ${zel_frame_maven}.pom ${zel_frame_maven}.jar ${zel_frame_maven}-sources.jar
         ${zel_frame_maven}-javadoc.jar)
    list(APPEND ZEL_INSTALL_JAVA_CHECK -DFRAME_JAVAC=${ZEL_FRAME_JAVAC})
  endif()
  if(TARGET morv_child)
    list(APPEND ZEL_INSTALL_EXPECTED bin/morv_child.exe)
  endif()
  if(TARGET zel_frame)
    list(APPEND ZEL_INSTALL_EXPECTED bin/zel_frame.dll)
  endif()
  if(TARGET cliphold)
    list(APPEND ZEL_INSTALL_EXPECTED lib/$<TARGET_FILE_NAME:cliphold>)
  endif()
  # Joined with "," so that the list stays one argument on the test's command line.
  string(REPLACE ";" "," ZEL_INSTALL_EXPECTED "${ZEL_INSTALL_EXPECTED}")
  # With node and the TypeScript compiler, the typings are also tried as a page uses them.
  find_program(ZEL_NODE node)
  set(_typescript)
  if(ZEL_NODE AND ZEL_TSC AND EXISTS ${ZEL_TSC})
    set(_typescript -DNODE=${ZEL_NODE} -DTSC=${ZEL_TSC})
  endif()
  # The installed codec's compile checks take GCC-style options; MSVC's cl is left out.
  set(zel_install_check_cxx ${CMAKE_CXX_COMPILER})
  if(MSVC)
    set(zel_install_check_cxx "")
  endif()
  add_test(NAME install_layout
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/install-check
                   "-DEXPECTED=${ZEL_INSTALL_EXPECTED}" -DCXX=${zel_install_check_cxx} ${_typescript}
                   ${ZEL_INSTALL_JAVA_CHECK}
                   -P ${CMAKE_CURRENT_LIST_DIR}/check_install.cmake)
endif()
