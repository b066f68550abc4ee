# Fetches a CEF binary distribution chosen from CEF's public build index: the latest build
# of one major version, channel and platform (by default the latest stable CEF 143 Windows
# x64 minimal distribution), verified against the SHA-1 the index gives for it, and
# unpacked. Prints the distribution's root for CEF_ROOT.
#
#   cmake [-DCEF_DOWNLOAD_DIR=build/cef] [-DCEF_ENV_FILE=<file>] -P cmake/fetch_cef.cmake
#
# Run again, it reuses what is there, but only what it can trust: an archive whose SHA-1 is
# the index's, and an unpacked folder that carries the stamp written after a complete unpack
# of that very archive and has every file the build needs. Anything else is fetched or
# unpacked again. A download that fails (or arrives with another SHA-1) is tried again, up
# to CEF_DOWNLOAD_ATTEMPTS times in all (at least 1), CEF_RETRY_SECONDS apart; one that
# receives nothing for CEF_INACTIVITY_SECONDS (a stalled connection) has failed.
#
# CEF_ENV_FILE: a file to append "CEF_ROOT=<root>" to (a CI job's environment file).
# CEF_OUTPUT_FILE: a file to append "archive=<file name>", "sha1=<SHA-1>" and "root=<root>"
#   to (a CI step's outputs, for caching the archive under its name and hash).
# CEF_CHOOSE_ONLY=ON: only read the index and report the choice (CEF_OUTPUT_FILE); nothing
#   is downloaded besides the index.
# CEF_ARCHIVE_NAME and CEF_ARCHIVE_SHA1: the archive to fetch, as an earlier run chose it;
#   the index is then not read.
# CEF_MAJOR (143), CEF_PLATFORM (windows64), CEF_CHANNEL (stable), CEF_TYPE (minimal),
# CEF_INDEX_URL and CEF_BUILDS_URL choose something else; the two URLs exist for tests.
cmake_minimum_required(VERSION 3.25)

foreach(setting IN ITEMS
        "CEF_DOWNLOAD_DIR=build/cef" "CEF_MAJOR=143" "CEF_PLATFORM=windows64"
        "CEF_CHANNEL=stable" "CEF_TYPE=minimal"
        "CEF_BUILDS_URL=https://cef-builds.spotifycdn.com"
        "CEF_INDEX_URL=https://cef-builds.spotifycdn.com/index.json"
        "CEF_DOWNLOAD_ATTEMPTS=3" "CEF_RETRY_SECONDS=10" "CEF_INACTIVITY_SECONDS=60")
  string(REPLACE "=" ";" setting "${setting}")
  list(GET setting 0 name)
  list(GET setting 1 default)
  if(NOT DEFINED ${name} OR "${${name}}" STREQUAL "")
    set(${name} "${default}")
  endif()
endforeach()

# A whole number of at least `minimum`, or the fetch stops here: foreach(RANGE 1 0) would
# count down and try twice, and curl takes an inactivity limit of 0 for none at all.
function(fetch_cef_require_count name minimum)
  if(NOT "${${name}}" MATCHES "^[0-9]+$" OR ${name} LESS ${minimum})
    message(FATAL_ERROR "fetch_cef: ${name} must be a whole number of at least ${minimum}, "
                        "not '${${name}}'")
  endif()
endfunction()
fetch_cef_require_count(CEF_DOWNLOAD_ATTEMPTS 1)
fetch_cef_require_count(CEF_RETRY_SECONDS 0)
fetch_cef_require_count(CEF_INACTIVITY_SECONDS 1)

get_filename_component(CEF_DOWNLOAD_DIR "${CEF_DOWNLOAD_DIR}" ABSOLUTE)
file(MAKE_DIRECTORY "${CEF_DOWNLOAD_DIR}")

# ---- Downloads, tried again when they fail ------------------------------------------------
# Downloads `url` to `destination` through a partial file, which takes the destination's name
# only when complete (and, with `expected_sha1`, of that SHA-1). An attempt that receives
# nothing for CEF_INACTIVITY_SECONDS is given up: a server that keeps the connection open
# and sends no more would otherwise hold the fetch for ever. Sets `out_error` to "" or to
# the last attempt's failure.
function(fetch_cef_download url destination expected_sha1 out_error)
  set(partial "${destination}.part")
  foreach(attempt RANGE 1 ${CEF_DOWNLOAD_ATTEMPTS})
    file(REMOVE "${partial}")
    file(DOWNLOAD "${url}" "${partial}" STATUS status TLS_VERIFY ON
         INACTIVITY_TIMEOUT ${CEF_INACTIVITY_SECONDS})
    list(GET status 0 status_code)
    list(GET status 1 failure)
    if(status_code EQUAL 0 AND expected_sha1)
      file(SHA1 "${partial}" sha1)
      if(NOT sha1 STREQUAL expected_sha1)
        set(status_code 1)
        set(failure "its SHA-1 is ${sha1}, not ${expected_sha1}")
      endif()
    endif()
    if(status_code EQUAL 0)
      file(RENAME "${partial}" "${destination}")
      set(${out_error} "" PARENT_SCOPE)
      return()
    endif()
    message(STATUS "fetch_cef: attempt ${attempt} of ${CEF_DOWNLOAD_ATTEMPTS} to download "
                   "${url} failed: ${failure}")
    if(attempt LESS CEF_DOWNLOAD_ATTEMPTS AND CEF_RETRY_SECONDS GREATER 0)
      execute_process(COMMAND ${CMAKE_COMMAND} -E sleep ${CEF_RETRY_SECONDS})
    endif()
  endforeach()
  file(REMOVE "${partial}")
  set(${out_error} "${CEF_DOWNLOAD_ATTEMPTS} attempts failed, the last one: ${failure}" PARENT_SCOPE)
endfunction()

# ---- What the build needs of a distribution -----------------------------------------------
# CEF's CMake files and the wrapper's sources (all platforms); on Windows also the import
# library and every file the build copies beside morv_child.exe: the distribution's
# CEF_BINARY_FILES from Release/ and CEF_RESOURCE_FILES from Resources/ (its locales/ folder
# by the one locale the build must have). COPY_FILES stops the build at the first one
# missing, so a distribution without one is refused here instead.
set(required_files cmake/FindCEF.cmake include/cef_app.h libcef_dll/CMakeLists.txt)
if(CEF_PLATFORM MATCHES "^windows")
  list(APPEND required_files
       Release/libcef.lib
       Release/chrome_elf.dll Release/d3dcompiler_47.dll Release/libcef.dll Release/libEGL.dll
       Release/libGLESv2.dll Release/v8_context_snapshot.bin Release/vk_swiftshader.dll
       Release/vk_swiftshader_icd.json Release/vulkan-1.dll
       Resources/chrome_100_percent.pak Resources/chrome_200_percent.pak Resources/icudtl.dat
       Resources/resources.pak Resources/locales/en-US.pak)
endif()

function(fetch_cef_missing_files root out_missing)
  set(missing "")
  foreach(required IN LISTS required_files)
    if(NOT EXISTS "${root}/${required}")
      list(APPEND missing "${required}")
    endif()
  endforeach()
  set(${out_missing} "${missing}" PARENT_SCOPE)
endfunction()

# ---- The archive: as named, or chosen from the index ---------------------------------------
if(CEF_ARCHIVE_NAME OR CEF_ARCHIVE_SHA1)
  if(NOT CEF_ARCHIVE_NAME OR NOT CEF_ARCHIVE_SHA1)
    message(FATAL_ERROR "fetch_cef: CEF_ARCHIVE_NAME and CEF_ARCHIVE_SHA1 go together")
  endif()
  set(best_name "${CEF_ARCHIVE_NAME}")
  set(best_sha1 "${CEF_ARCHIVE_SHA1}")
  set(chosen "as named")
else()
  set(index_file "${CEF_DOWNLOAD_DIR}/index.json")
  fetch_cef_download("${CEF_INDEX_URL}" "${index_file}" "" error)
  if(error)
    message(FATAL_ERROR "fetch_cef: cannot read the build index ${CEF_INDEX_URL}: ${error}")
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
  set(chosen "CEF ${best_version} (${CEF_CHANNEL})")
endif()
if(NOT best_sha1 MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "fetch_cef: unexpected SHA-1: '${best_sha1}'")
endif()
string(TOLOWER "${best_sha1}" best_sha1)
# Only the characters CEF's archive names have: the name also becomes a path and a cache key.
if(NOT best_name MATCHES "^(cef_binary_[0-9A-Za-z._+-]+)[.]tar[.]bz2$")
  message(FATAL_ERROR "fetch_cef: unexpected file name: '${best_name}'")
endif()
set(folder "${CMAKE_MATCH_1}")
set(archive "${CEF_DOWNLOAD_DIR}/${best_name}")
set(root "${CEF_DOWNLOAD_DIR}/${folder}")
message(STATUS "fetch_cef: ${chosen}, ${best_name}, SHA-1 ${best_sha1}")
if(CEF_OUTPUT_FILE)
  file(APPEND "${CEF_OUTPUT_FILE}" "archive=${best_name}\nsha1=${best_sha1}\nroot=${root}\n")
endif()
if(CEF_CHOOSE_ONLY)
  return()
endif()

# ---- The archive, checked against the SHA-1 ------------------------------------------------
set(have_archive OFF)
if(EXISTS "${archive}")
  file(SHA1 "${archive}" existing_sha1)
  if(existing_sha1 STREQUAL best_sha1)
    set(have_archive ON)
  else()
    message(STATUS "fetch_cef: ${best_name} is there with another SHA-1; fetching it again")
  endif()
endif()
if(NOT have_archive)
  string(REPLACE "+" "%2B" encoded_name "${best_name}")
  fetch_cef_download("${CEF_BUILDS_URL}/${encoded_name}" "${archive}" "${best_sha1}" error)
  if(error)
    message(FATAL_ERROR "fetch_cef: download of ${best_name} failed: ${error}")
  endif()
endif()

# ---- Unpacked beside it, trusted only with its stamp ---------------------------------------
# The stamp is written last, after the folder was unpacked whole and took its place: a folder
# without it (an unpack that was cut short, a folder from elsewhere) is never used.
set(stamp "${root}/fetch_cef.stamp")
set(stamp_text "${best_sha1} ${best_name}\n")
set(trusted OFF)
if(EXISTS "${stamp}")
  file(READ "${stamp}" existing_stamp)
  fetch_cef_missing_files("${root}" missing)
  if(existing_stamp STREQUAL stamp_text AND NOT missing)
    set(trusted ON)
  endif()
endif()
if(NOT trusted)
  if(EXISTS "${root}")
    message(STATUS "fetch_cef: ${root} is not a complete unpack of ${best_name}; unpacking again")
  endif()
  file(REMOVE_RECURSE "${root}")
  # Unpacked in a folder of its own, moved into place only when whole.
  set(unpacking "${CEF_DOWNLOAD_DIR}/${folder}.unpacking")
  file(REMOVE_RECURSE "${unpacking}")
  file(ARCHIVE_EXTRACT INPUT "${archive}" DESTINATION "${unpacking}")
  fetch_cef_missing_files("${unpacking}/${folder}" missing)
  if(missing)
    file(REMOVE_RECURSE "${unpacking}")
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "fetch_cef: ${best_name} is not the CEF distribution the build needs: "
                        "it lacks ${missing}")
  endif()
  file(RENAME "${unpacking}/${folder}" "${root}")
  file(REMOVE_RECURSE "${unpacking}")
  file(WRITE "${stamp}" "${stamp_text}")
endif()

message(STATUS "fetch_cef: CEF_ROOT=${root}")
if(CEF_ENV_FILE)
  file(APPEND "${CEF_ENV_FILE}" "CEF_ROOT=${root}\n")
endif()
