# Checks fetch_cef.cmake against a build index and distributions of its own, served over
# HTTP by fetch_cef_check_server.cjs (which runs this script and can make downloads fail):
#   - it picks the highest stable build of the major version that has a minimal distribution
#     for the platform (comparing versions as numbers), verifies the SHA-1 the index gives,
#     unpacks it, stamps the unpacked folder and reports CEF_ROOT; it refuses a wrong SHA-1,
#     a missing build and an archive without the files the build needs;
#   - run again, it trusts only a folder with the stamp of that archive and every needed
#     file: a folder left by an unpack that was cut short, a stamp of another archive or a
#     missing file make it unpack again;
#   - a failed download (refused, cut off, other bytes, stalled) is tried again, up to the
#     limit;
#   - it reports its choice without downloading, and fetches an archive named by an earlier
#     choice without the index.
#   node fetch_cef_check_server.cjs <WORK>/served cmake -DWORK=<scratch folder> -P fetch_cef_check.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ENV{CEF_CHECK_SERVER})
  message(FATAL_ERROR "run through fetch_cef_check_server.cjs, which serves ${WORK}/served")
endif()
set(server "$ENV{CEF_CHECK_SERVER}")
set(fetch_script ${CMAKE_CURRENT_LIST_DIR}/fetch_cef.cmake)
file(REMOVE_RECURSE "${WORK}")
set(served "${WORK}/served")
set(download "${WORK}/download")
file(MAKE_DIRECTORY "${served}")

# What the build needs of a Windows distribution, which fetch_cef.cmake checks: CEF's CMake
# files and wrapper, the import library, and every file the build copies beside
# morv_child.exe (CEF's CEF_BINARY_FILES and CEF_RESOURCE_FILES for Windows).
set(needed cmake/FindCEF.cmake include/cef_app.h libcef_dll/CMakeLists.txt
    Release/libcef.dll Release/libcef.lib Release/chrome_elf.dll Release/libEGL.dll
    Release/libGLESv2.dll Release/v8_context_snapshot.bin Release/d3dcompiler_47.dll
    Release/vk_swiftshader.dll Release/vk_swiftshader_icd.json Release/vulkan-1.dll
    Resources/icudtl.dat Resources/resources.pak Resources/chrome_100_percent.pak
    Resources/chrome_200_percent.pak Resources/locales/en-US.pak)

# A distribution that is only what fetch_cef.cmake looks for, less the files named after it.
function(make_distribution name out_sha1)
  set(stage "${WORK}/stage")
  file(REMOVE_RECURSE "${stage}")
  foreach(file IN LISTS needed)
    if(NOT file IN_LIST ARGN)
      file(WRITE "${stage}/${name}/${file}" "${name} ${file}\n")
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cjf "${served}/${name}.tar.bz2" "${name}"
                  WORKING_DIRECTORY "${stage}" COMMAND_ERROR_IS_FATAL ANY)
  file(SHA1 "${served}/${name}.tar.bz2" sha1)
  set(${out_sha1} ${sha1} PARENT_SCOPE)
endfunction()

function(version_entry out channel version files)
  set(${out} "{\"channel\":\"${channel}\",\"cef_version\":\"${version}\",\"chromium_version\":\"143.0.7499.110\",\"files\":[${files}]}" PARENT_SCOPE)
endfunction()

function(file_entry out type name sha1)
  set(${out} "{\"last_modified\":\"2025-12-01T00:00:00.000Z\",\"name\":\"${name}\",\"sha1\":\"${sha1}\",\"size\":1,\"type\":\"${type}\"}" PARENT_SCOPE)
endfunction()

set(wanted "cef_binary_143.0.10+gabc1234+chromium-143.0.7499.110_windows64_minimal")
make_distribution("${wanted}" wanted_sha1)
set(older "cef_binary_143.0.9+gdef5678+chromium-143.0.7499.100_windows64_minimal")
make_distribution("${older}" older_sha1)
set(root "${download}/${wanted}")
set(archive "${download}/${wanted}.tar.bz2")
set(served_archive "${served}/${wanted}.tar.bz2")

file_entry(f_wanted minimal "${wanted}.tar.bz2" ${wanted_sha1})
file_entry(f_wanted_std standard "cef_binary_143.0.10+gabc1234+chromium-143.0.7499.110_windows64.tar.bz2" 0000)
file_entry(f_older minimal "${older}.tar.bz2" ${older_sha1})
file_entry(f_beta minimal "cef_binary_143.0.11+g1111111+chromium-143.0.7499.120_windows64_minimal.tar.bz2" 1111)
file_entry(f_no_minimal standard "cef_binary_143.0.12+g2222222+chromium-143.0.7499.130_windows64.tar.bz2" 2222)
file_entry(f_next minimal "cef_binary_144.0.1+g3333333+chromium-144.0.7559.10_windows64_minimal.tar.bz2" 3333)
file_entry(f_linux minimal "cef_binary_143.0.99+g4444444+chromium-143.0.7499.199_linux64_minimal.tar.bz2" 4444)

version_entry(v_next stable "144.0.1+g3333333+chromium-144.0.7559.10" "${f_next}")
version_entry(v_no_minimal stable "143.0.12+g2222222+chromium-143.0.7499.130" "${f_no_minimal}")
version_entry(v_beta beta "143.0.11+g1111111+chromium-143.0.7499.120" "${f_beta}")
version_entry(v_wanted stable "143.0.10+gabc1234+chromium-143.0.7499.110" "${f_wanted_std},${f_wanted}")
version_entry(v_older stable "143.0.9+gdef5678+chromium-143.0.7499.100" "${f_older}")
version_entry(v_linux stable "143.0.99+g4444444+chromium-143.0.7499.199" "${f_linux}")
# Many builds of other versions, as the real index has, before the wanted ones.
set(fillers "")
foreach(n RANGE 1 1500)
  file_entry(f_filler minimal "cef_binary_120.0.${n}+g0000000+chromium-120.0.1.1_windows64_minimal.tar.bz2" 5555)
  version_entry(v_filler stable "120.0.${n}+g0000000+chromium-120.0.1.1" "${f_filler}")
  string(APPEND fillers "${v_filler},")
endforeach()
# The older build first: the order of the index decides nothing.
set(windows "${fillers}${v_older},${v_next},${v_no_minimal},${v_beta},${v_wanted}")

function(write_index windows_versions)
  file(WRITE "${served}/index.json"
       "{\"linux64\":{\"versions\":[${v_linux}]},\"windows64\":{\"versions\":[${windows_versions}]}}")
endfunction()

function(fetch out_result out_output)
  file(REMOVE "${WORK}/env")
  execute_process(COMMAND ${CMAKE_COMMAND} -DCEF_DOWNLOAD_DIR=${download}
                          -DCEF_INDEX_URL=${server}/index.json -DCEF_BUILDS_URL=${server}
                          -DCEF_ENV_FILE=${WORK}/env -DCEF_RETRY_SECONDS=0 ${ARGN}
                          -P ${fetch_script}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

# Spoils the next `count` requests of a served file (see fetch_cef_check_server.cjs) and
# restarts its request count.
function(spoil file kind count)
  file(WRITE "${file}.${kind}" "${count}")
  file(WRITE "${file}.requests" "0")
endfunction()

function(requests file out)
  set(count 0)
  if(EXISTS "${file}.requests")
    file(READ "${file}.requests" count)
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

function(expect_fetched what output)
  file(READ "${WORK}/env" env)
  if(NOT env STREQUAL "CEF_ROOT=${root}\n")
    message(FATAL_ERROR "${what}: reported '${env}'\n${output}")
  endif()
  foreach(file IN LISTS needed)
    if(NOT EXISTS "${root}/${file}")
      message(FATAL_ERROR "${what}: ${file} is not in ${root}\n${output}")
    endif()
  endforeach()
  file(READ "${root}/fetch_cef.stamp" stamp)
  if(NOT stamp STREQUAL "${wanted_sha1} ${wanted}.tar.bz2\n")
    message(FATAL_ERROR "${what}: the stamp reads '${stamp}'\n${output}")
  endif()
  file(GLOB leftovers "${download}/*.part" "${download}/*.unpacking")
  if(leftovers)
    message(FATAL_ERROR "${what}: left ${leftovers}\n${output}")
  endif()
endfunction()

function(expect_fetch_ok what)
  fetch(result output ${ARGN})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what}: the fetch failed:\n${output}")
  endif()
  expect_fetched("${what}" "${output}")
  set(output "${output}" PARENT_SCOPE)
endfunction()

# ---- The choice ----------------------------------------------------------------------------
# The highest stable 143 build with a minimal distribution, 143.0.10 (not 143.0.9); unpacked,
# checked and stamped.
write_index("${windows}")
expect_fetch_ok("the first fetch")
message(STATUS "picked ${wanted}, unpacked and stamped it")

# A SHA-1 that does not match the file: refused after every attempt, nothing unpacked.
file(REMOVE_RECURSE "${download}")
file_entry(f_tampered minimal "${wanted}.tar.bz2" ${older_sha1})
version_entry(v_tampered stable "143.0.10+gabc1234+chromium-143.0.7499.110" "${f_tampered}")
write_index("${v_older},${v_tampered}")
spoil("${served_archive}" fail 0)
fetch(result output)
requests("${served_archive}" count)
if(result EQUAL 0 OR EXISTS "${root}" OR EXISTS "${archive}" OR NOT count EQUAL 3)
  message(FATAL_ERROR "a file whose SHA-1 differs from the index was accepted "
                      "(${count} requests):\n${output}")
endif()
message(STATUS "refused a SHA-1 mismatch after three attempts")

# No build of the major version in the channel: refused with a message.
write_index("${windows}")
fetch(result output -DCEF_MAJOR=142)
if(result EQUAL 0 OR NOT output MATCHES "no stable CEF 142 build")
  message(FATAL_ERROR "a missing build was not reported:\n${output}")
endif()
message(STATUS "reported a missing build")

# ---- What is reused, and what is not -------------------------------------------------------
file(REMOVE_RECURSE "${download}")
expect_fetch_ok("a fresh fetch")
file(WRITE "${root}/kept" "")
spoil("${served_archive}" fail 0)
expect_fetch_ok("a second run")
requests("${served_archive}" count)
if(NOT EXISTS "${root}/kept" OR NOT count EQUAL 0)
  message(FATAL_ERROR "a complete, stamped folder and its archive were not reused "
                      "(${count} downloads):\n${output}")
endif()
message(STATUS "reused a stamped, complete folder and its archive")

# Folders that must be unpacked again: what an unpack cut short leaves (CEF's CMake files and
# headers come first in the archive, the libraries later), a stamp of another archive, a
# needed file gone; and an unpacking folder left behind.
foreach(case IN ITEMS cut_short other_stamp file_gone leftover)
  file(WRITE "${root}/kept" "")
  if(case STREQUAL "cut_short")
    file(REMOVE "${root}/fetch_cef.stamp" "${root}/Release/libcef.dll" "${root}/Release/libcef.lib")
  elseif(case STREQUAL "other_stamp")
    file(WRITE "${root}/fetch_cef.stamp" "${older_sha1} ${older}.tar.bz2\n")
  elseif(case STREQUAL "file_gone")
    file(REMOVE "${root}/Resources/icudtl.dat")
  else()
    file(REMOVE_RECURSE "${root}")
    file(WRITE "${download}/${wanted}.unpacking/${wanted}/cmake/FindCEF.cmake" "")
  endif()
  expect_fetch_ok("${case}")
  if(EXISTS "${root}/kept")
    message(FATAL_ERROR "${case}: the folder was used as it was:\n${output}")
  endif()
endforeach()
message(STATUS "unpacked again over a cut-short unpack, another archive's stamp, a missing file")

# A local archive with other bytes is downloaded again.
file(WRITE "${archive}" "not the archive")
spoil("${served_archive}" fail 0)
expect_fetch_ok("a spoilt local archive")
requests("${served_archive}" count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "a local archive with another SHA-1 was not fetched again:\n${output}")
endif()
message(STATUS "fetched again an archive whose local copy has another SHA-1")

# An archive without a file the build needs (links against or copies beside morv_child.exe):
# refused, nothing left in place.
set(lacking "cef_binary_143.0.13+g5555555+chromium-143.0.7499.140_windows64_minimal")
foreach(missing IN ITEMS Release/libcef.lib Release/d3dcompiler_47.dll Release/vk_swiftshader.dll
                         Release/vk_swiftshader_icd.json Release/vulkan-1.dll)
  make_distribution("${lacking}" lacking_sha1 ${missing})
  file_entry(f_lacking minimal "${lacking}.tar.bz2" ${lacking_sha1})
  version_entry(v_lacking stable "143.0.13+g5555555+chromium-143.0.7499.140" "${f_lacking}")
  write_index("${windows},${v_lacking}")
  fetch(result output)
  file(GLOB leftovers "${download}/${lacking}*")
  string(REPLACE "." "[.]" missing_pattern "${missing}")
  if(result EQUAL 0 OR NOT output MATCHES "${missing_pattern}"
     OR NOT leftovers STREQUAL "${download}/${lacking}.tar.bz2")
    message(FATAL_ERROR "an archive without ${missing} was not refused cleanly "
                        "(left: ${leftovers}):\n${output}")
  endif()
  file(REMOVE_RECURSE "${download}/${lacking}" "${download}/${lacking}.tar.bz2")
endforeach()
message(STATUS "refused an archive without a file the build needs")

# ---- Downloads that fail are tried again ---------------------------------------------------
write_index("${windows}")
foreach(case IN ITEMS "archive;fail;2;3" "archive;cut;1;2" "archive;corrupt;1;2"
                      "index;fail;1;2" "index;cut;2;3")
  list(GET case 0 what)
  list(GET case 1 kind)
  list(GET case 2 spoilt)
  list(GET case 3 expected_requests)
  set(served_file "${served_archive}")
  if(what STREQUAL "index")
    set(served_file "${served}/index.json")
  endif()
  file(REMOVE_RECURSE "${download}")
  spoil("${served_file}" ${kind} ${spoilt})
  expect_fetch_ok("the ${what} ${kind} ${spoilt} time(s)")
  requests("${served_file}" count)
  if(NOT count EQUAL expected_requests)
    message(FATAL_ERROR "the ${what} ${kind} ${spoilt} time(s): ${count} requests, not "
                        "${expected_requests}:\n${output}")
  endif()
endforeach()
message(STATUS "tried again downloads that were refused, cut off or spoilt")

# A download that stalls (the server keeps the connection open and sends nothing more) is a
# failed download too: given up after CEF_INACTIVITY_SECONDS without a byte and tried again,
# instead of waiting for ever. The fetch is bounded here so that a stall fails the check.
file(REMOVE_RECURSE "${download}")
spoil("${served_archive}" stall 1)
file(REMOVE "${WORK}/env")
execute_process(COMMAND ${CMAKE_COMMAND} -DCEF_DOWNLOAD_DIR=${download}
                        -DCEF_INDEX_URL=${server}/index.json -DCEF_BUILDS_URL=${server}
                        -DCEF_ENV_FILE=${WORK}/env -DCEF_RETRY_SECONDS=0
                        -DCEF_INACTIVITY_SECONDS=2 -P ${fetch_script}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output
                TIMEOUT 60)
requests("${served_archive}" count)
if(NOT result EQUAL 0 OR NOT count EQUAL 2)
  message(FATAL_ERROR "a stalled download was not given up and tried again (${result}, "
                      "${count} requests):\n${output}")
endif()
expect_fetched("a stalled download" "${output}")
message(STATUS "gave up a stalled download and tried it again")

file(REMOVE_RECURSE "${download}")
spoil("${served_archive}" fail 3)
fetch(result output)
requests("${served_archive}" count)
file(GLOB leftovers "${download}/${wanted}*")
if(result EQUAL 0 OR NOT count EQUAL 3 OR leftovers OR NOT output MATCHES "3 attempts failed")
  message(FATAL_ERROR "three failed downloads did not end the fetch cleanly "
                      "(${count} requests, left: ${leftovers}):\n${output}")
endif()
spoil("${served_archive}" fail 1)
fetch(result output -DCEF_DOWNLOAD_ATTEMPTS=1)
if(result EQUAL 0)
  message(FATAL_ERROR "CEF_DOWNLOAD_ATTEMPTS=1 still tried again:\n${output}")
endif()
message(STATUS "gave up after the attempts allowed")

# Settings that make no sense stop the fetch before it reads anything, with a message: no
# attempt at all (which foreach(RANGE 1 0) would turn into two), a negative pause, no
# inactivity limit (which curl takes for none).
foreach(setting IN ITEMS CEF_DOWNLOAD_ATTEMPTS=0 CEF_DOWNLOAD_ATTEMPTS=-1 CEF_DOWNLOAD_ATTEMPTS=two
                         CEF_RETRY_SECONDS=-5 CEF_INACTIVITY_SECONDS=0 CEF_INACTIVITY_SECONDS=1.5)
  string(REGEX REPLACE "=.*" "" name "${setting}")
  file(REMOVE_RECURSE "${download}")
  spoil("${served}/index.json" fail 0)
  fetch(result output -D${setting})
  requests("${served}/index.json" count)
  if(result EQUAL 0 OR NOT count EQUAL 0 OR NOT output MATCHES "${name} must be a whole number")
    message(FATAL_ERROR "${setting} was not refused before the index was read "
                        "(${count} requests):\n${output}")
  endif()
endforeach()
message(STATUS "refused no attempts, a negative pause and no inactivity limit")

# ---- The choice alone, and a named archive -------------------------------------------------
file(REMOVE_RECURSE "${download}")
spoil("${served_archive}" fail 0)
file(REMOVE "${WORK}/outputs")
fetch(result output -DCEF_CHOOSE_ONLY=ON -DCEF_OUTPUT_FILE=${WORK}/outputs)
file(READ "${WORK}/outputs" outputs)
requests("${served_archive}" count)
if(NOT result EQUAL 0 OR EXISTS "${WORK}/env" OR NOT count EQUAL 0
   OR NOT outputs STREQUAL "archive=${wanted}.tar.bz2\nsha1=${wanted_sha1}\nroot=${root}\n")
  message(FATAL_ERROR "the choice alone: outputs '${outputs}', ${count} downloads:\n${output}")
endif()

spoil("${served}/index.json" fail 0)
fetch(result output -DCEF_ARCHIVE_NAME=${wanted}.tar.bz2 -DCEF_ARCHIVE_SHA1=${wanted_sha1})
requests("${served}/index.json" count)
if(NOT result EQUAL 0 OR NOT count EQUAL 0)
  message(FATAL_ERROR "a named archive: ${count} index requests:\n${output}")
endif()
expect_fetched("a named archive" "${output}")
message(STATUS "reported the choice without downloading; fetched a named archive without the index")
file(REMOVE_RECURSE "${WORK}")
