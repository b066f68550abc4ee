# GoogleTest for the native tests. The Linux and mingw-w64 builds use Debian's sources in
# /usr/src/googletest; the windows-cef preset (MSVC on Windows) fetches a fixed release with
# FetchContent instead (ZEL_FETCH_GOOGLETEST), checked against its SHA-256.
option(ZEL_FETCH_GOOGLETEST "Fetch GoogleTest with FetchContent instead of using /usr/src/googletest" OFF)

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
# gtest takes the build's C runtime: the static one where the build asks for it (CEF's
# binary distribution is built with /MT), else the shared one.
if(CMAKE_MSVC_RUNTIME_LIBRARY AND NOT CMAKE_MSVC_RUNTIME_LIBRARY MATCHES "DLL")
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
else()
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
endif()

if(ZEL_FETCH_GOOGLETEST)
  include(FetchContent)
  FetchContent_Declare(googletest
    URL https://github.com/google/googletest/archive/refs/tags/v1.14.0.tar.gz
    # The published SHA-256 of that release archive: a changed download stops the configure.
    URL_HASH SHA256=8ad598c73ad796e0d8280b082cebd82a630d73e73cd3c70057938a6501bba5d7
    SYSTEM)
  FetchContent_MakeAvailable(googletest)
else()
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
include(GoogleTest)
