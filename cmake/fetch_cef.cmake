# Fetches a CEF binary distribution chosen from CEF's public build index: the latest build
# of one major version, channel and platform (by default the latest stable CEF 143 Windows
# x64 minimal distribution), verified against the SHA-1 the index gives for it, and
# unpacked. Prints the distribution's root for CEF_ROOT.
#
#   cmake [-DCEF_DOWNLOAD_DIR=build/cef] [-DCEF_ENV_FILE=<file>] -P cmake/fetch_cef.cmake
#
# CEF_ENV_FILE: a file to append "CEF_ROOT=<root>" to (a CI job's environment file).
# CEF_MAJOR (143), CEF_PLATFORM (windows64), CEF_CHANNEL (stable), CEF_TYPE (minimal),
# CEF_INDEX_URL and CEF_BUILDS_URL choose something else; the two URLs exist for tests.
cmake_minimum_required(VERSION 3.25)

foreach(setting IN ITEMS
        "CEF_DOWNLOAD_DIR=build/cef" "CEF_MAJOR=143" "CEF_PLATFORM=windows64"
        "CEF_CHANNEL=stable" "CEF_TYPE=minimal"
        "CEF_BUILDS_URL=https://cef-builds.spotifycdn.com"
        "CEF_INDEX_URL=https://cef-builds.spotifycdn.com/index.json")
  string(REPLACE "=" ";" setting "${setting}")
  list(GET setting 0 name)
  list(GET setting 1 default)
  if(NOT DEFINED ${name} OR "${${name}}" STREQUAL "")
    set(${name} "${default}")
  endif()
endforeach()
get_filename_component(CEF_DOWNLOAD_DIR "${CEF_DOWNLOAD_DIR}" ABSOLUTE)
file(MAKE_DIRECTORY "${CEF_DOWNLOAD_DIR}")

# ---- The index ------------------------------------------------------------------------
set(index_file "${CEF_DOWNLOAD_DIR}/index.json")
file(DOWNLOAD "${CEF_INDEX_URL}" "${index_file}" STATUS status TLS_VERIFY ON)
list(GET status 0 status_code)
if(NOT status_code EQUAL 0)
  message(FATAL_ERROR "fetch_cef: cannot read the build index ${CEF_INDEX_URL}: ${status}")
endif()
file(READ "${index_file}" index)

string(JSON versions ERROR_VARIABLE error GET "${index}" "${CEF_PLATFORM}" versions)
if(error)
  message(FATAL_ERROR "fetch_cef: the index has no builds for ${CEF_PLATFORM}: ${error}")
endif()
string(JSON version_count LENGTH "${versions}")

# The version and channel of each build. CMake parses the whole text on every string(JSON)
# call, far too slowly for thousands of builds, so the candidates are found in the text
# that string(JSON) itself wrote out above (one build per two-space-indented object), and
# only the chosen build is read through string(JSON) again. Should that text ever be laid
# out differently, every build is read through string(JSON), slowly but just as right.
string(REPLACE ";" "\\;" body "${versions}")
string(REGEX REPLACE "^\\[\n  {\n" "" body "${body}")
string(REGEX REPLACE "\n  }\n\\]$" "" body "${body}")
string(REPLACE "\n  },\n  {\n" ";" builds "${body}")
list(LENGTH builds build_count)
set(candidates "")
if(build_count EQUAL version_count)
  set(v 0)
  foreach(build IN LISTS builds)
    if(build MATCHES "\"channel\" : \"([^\"]*)\"")
      set(channel "${CMAKE_MATCH_1}")
      if(channel STREQUAL CEF_CHANNEL AND build MATCHES "\"cef_version\" : \"${CEF_MAJOR}[.]")
        list(APPEND candidates ${v})
      endif()
    endif()
    math(EXPR v "${v} + 1")
  endforeach()
else()
  math(EXPR last "${version_count} - 1")
  foreach(v RANGE ${last})
    list(APPEND candidates ${v})
  endforeach()
endif()

# The highest "<major>.<minor>.<patch>" of the wanted major and channel that has a file of
# the wanted type. Versions read like "143.0.10+g1234567+chromium-143.0.7499.110".
set(best_version "")
foreach(v IN LISTS candidates)
  string(JSON cef_version ERROR_VARIABLE error GET "${versions}" ${v} cef_version)
  string(JSON channel ERROR_VARIABLE error_channel GET "${versions}" ${v} channel)
  if(error OR error_channel OR NOT channel STREQUAL CEF_CHANNEL)
    continue()
  endif()
  if(NOT cef_version MATCHES "^(${CEF_MAJOR}\\.[0-9]+\\.[0-9]+)[+]")
    continue()
  endif()
  set(number "${CMAKE_MATCH_1}")
  if(best_version AND NOT number VERSION_GREATER best_number)
    continue()
  endif()
  string(JSON files ERROR_VARIABLE error GET "${versions}" ${v} files)
  if(error)
    continue()
  endif()
  string(JSON file_count LENGTH "${files}")
  if(file_count EQUAL 0)
    continue()
  endif()
  math(EXPR last_file "${file_count} - 1")
  foreach(f RANGE ${last_file})
    string(JSON type ERROR_VARIABLE error GET "${files}" ${f} type)
    if(NOT error AND type STREQUAL CEF_TYPE)
      string(JSON best_name GET "${files}" ${f} name)
      string(JSON best_sha1 GET "${files}" ${f} sha1)
      set(best_version "${cef_version}")
      set(best_number "${number}")
      break()
    endif()
  endforeach()
endforeach()
if(NOT best_version)
  message(FATAL_ERROR "fetch_cef: no ${CEF_CHANNEL} CEF ${CEF_MAJOR} build with a ${CEF_TYPE} "
                      "distribution for ${CEF_PLATFORM} in ${CEF_INDEX_URL}")
endif()
if(NOT best_sha1 MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "fetch_cef: unexpected SHA-1 in the index: '${best_sha1}'")
endif()
if(NOT best_name MATCHES "^([^/\\]+)[.]tar[.]bz2$")
  message(FATAL_ERROR "fetch_cef: unexpected file name in the index: '${best_name}'")
endif()
set(folder "${CMAKE_MATCH_1}")
message(STATUS "fetch_cef: CEF ${best_version} (${CEF_CHANNEL}), ${best_name}, SHA-1 ${best_sha1}")

# ---- The archive, checked against the index's SHA-1 -------------------------------------
set(archive "${CEF_DOWNLOAD_DIR}/${best_name}")
set(have_archive OFF)
if(EXISTS "${archive}")
  file(SHA1 "${archive}" existing_sha1)
  string(TOLOWER "${best_sha1}" wanted_sha1)
  if(existing_sha1 STREQUAL wanted_sha1)
    set(have_archive ON)
  endif()
endif()
if(NOT have_archive)
  string(REPLACE "+" "%2B" encoded_name "${best_name}")
  file(DOWNLOAD "${CEF_BUILDS_URL}/${encoded_name}" "${archive}" STATUS status TLS_VERIFY ON
       EXPECTED_HASH SHA1=${best_sha1})
  list(GET status 0 status_code)
  if(NOT status_code EQUAL 0)
    file(REMOVE "${archive}")
    message(FATAL_ERROR "fetch_cef: download of ${best_name} failed: ${status}")
  endif()
endif()

# ---- Unpacked beside it -----------------------------------------------------------------
set(root "${CEF_DOWNLOAD_DIR}/${folder}")
if(NOT EXISTS "${root}/cmake/FindCEF.cmake")
  file(REMOVE_RECURSE "${root}")
  file(ARCHIVE_EXTRACT INPUT "${archive}" DESTINATION "${CEF_DOWNLOAD_DIR}")
endif()
if(NOT EXISTS "${root}/cmake/FindCEF.cmake" OR NOT EXISTS "${root}/include/cef_app.h")
  message(FATAL_ERROR "fetch_cef: ${best_name} did not unpack into a CEF distribution at ${root}")
endif()

message(STATUS "fetch_cef: CEF_ROOT=${root}")
if(CEF_ENV_FILE)
  file(APPEND "${CEF_ENV_FILE}" "CEF_ROOT=${root}\n")
endif()
