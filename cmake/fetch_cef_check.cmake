# Checks fetch_cef.cmake against a build index and distributions of its own, served from
# file:// URLs: it must pick the highest stable build of the major version that has a minimal
# distribution for the platform (comparing versions as numbers), verify the SHA-1 the index
# gives, unpack it and report CEF_ROOT; and it must refuse a wrong SHA-1 and a missing build.
#   cmake -DWORK=<scratch folder> -P fetch_cef_check.cmake
cmake_minimum_required(VERSION 3.25)

set(fetch_script ${CMAKE_CURRENT_LIST_DIR}/fetch_cef.cmake)
file(REMOVE_RECURSE "${WORK}")
set(served "${WORK}/served")
file(MAKE_DIRECTORY "${served}")

# A distribution that is only what fetch_cef.cmake looks for.
function(make_distribution name out_sha1)
  set(stage "${WORK}/stage")
  file(REMOVE_RECURSE "${stage}")
  file(WRITE "${stage}/${name}/cmake/FindCEF.cmake" "# ${name}\n")
  file(WRITE "${stage}/${name}/include/cef_app.h" "// ${name}\n")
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
  execute_process(COMMAND ${CMAKE_COMMAND} -DCEF_DOWNLOAD_DIR=${WORK}/download
                          -DCEF_INDEX_URL=file://${served}/index.json -DCEF_BUILDS_URL=file://${served}
                          -DCEF_ENV_FILE=${WORK}/env ${ARGN} -P ${fetch_script}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

# The highest stable 143 build with a minimal distribution, 143.0.10 (not 143.0.9).
write_index("${windows}")
fetch(result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fetch failed:\n${output}")
endif()
file(READ "${WORK}/env" env)
if(NOT env STREQUAL "CEF_ROOT=${WORK}/download/${wanted}\n")
  message(FATAL_ERROR "chose the wrong build: '${env}'\n${output}")
endif()
if(NOT EXISTS "${WORK}/download/${wanted}/cmake/FindCEF.cmake")
  message(FATAL_ERROR "the distribution was not unpacked:\n${output}")
endif()
message(STATUS "picked ${wanted}")

# A SHA-1 that does not match the file: refused, nothing unpacked.
file(REMOVE_RECURSE "${WORK}/download")
file_entry(f_tampered minimal "${wanted}.tar.bz2" ${older_sha1})
version_entry(v_tampered stable "143.0.10+gabc1234+chromium-143.0.7499.110" "${f_tampered}")
write_index("${v_older},${v_tampered}")
fetch(result output)
if(result EQUAL 0 OR EXISTS "${WORK}/download/${wanted}")
  message(FATAL_ERROR "a file whose SHA-1 differs from the index was accepted:\n${output}")
endif()
message(STATUS "refused a SHA-1 mismatch")

# No build of the major version in the channel: refused with a message.
write_index("${windows}")
fetch(result output -DCEF_MAJOR=142)
if(result EQUAL 0 OR NOT output MATCHES "no stable CEF 142 build")
  message(FATAL_ERROR "a missing build was not reported:\n${output}")
endif()
message(STATUS "reported a missing build")
file(REMOVE_RECURSE "${WORK}")
