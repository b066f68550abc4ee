# Checks here the configuration of the build against a real CEF distribution (the windows-cef
# preset), which only Windows runs, by configuring the project against a stand-in
# distribution with the same CMake interface (FindCEF.cmake, the wrapper's folder, the
# macros that give a target CEF's flags, here as GCC spells them):
#   - the windows-cef preset's settings without CEF_ROOT stop the configure with a message
#     that names CEF_ROOT and how to get a distribution, before anything else is looked for;
#   - a CEF_ROOT that is no distribution stops it too;
#   - with a distribution the project configures, and no program or library links an object
#     built with CEF's flags (no RTTI, no exceptions) together with one built without them.
#
#   cmake -DSOURCE=<project root> -DWORK=<scratch folder> -DGENERATOR=<generator>
#         -DC_COMPILER=<cc> -DCXX_COMPILER=<c++> -DOBJCXX_COMPILER=<c++> -P cef_build_check.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
set(compilers -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_OBJCXX_COMPILER=${OBJCXX_COMPILER})

function(configure name out_result out_output)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=CEF_ROOT
                          ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/${name} -G ${GENERATOR}
                          ${compilers} ${ARGN}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

# ---- The windows-cef preset's cache variables, CEF_ROOT taken from an unset environment ----
file(READ "${SOURCE}/CMakePresets.json" presets)
string(JSON preset_count LENGTH "${presets}" configurePresets)
math(EXPR last "${preset_count} - 1")
set(preset_settings "")
foreach(p RANGE ${last})
  string(JSON name GET "${presets}" configurePresets ${p} name)
  if(name STREQUAL "windows-cef")
    string(JSON variables GET "${presets}" configurePresets ${p} cacheVariables)
    string(JSON variable_count LENGTH "${variables}")
    math(EXPR last_variable "${variable_count} - 1")
    foreach(v RANGE ${last_variable})
      string(JSON variable MEMBER "${variables}" ${v})
      string(JSON value GET "${variables}" ${variable})
      string(REPLACE [=[$env{CEF_ROOT}]=] "" value "${value}")
      list(APPEND preset_settings "-D${variable}=${value}")
    endforeach()
  endif()
endforeach()
if(NOT preset_settings)
  message(FATAL_ERROR "CMakePresets.json has no windows-cef preset with cache variables")
endif()

configure(without_root result output ${preset_settings})
if(result EQUAL 0 OR NOT output MATCHES "CEF_ROOT" OR NOT output MATCHES "fetch_cef[.]cmake")
  message(FATAL_ERROR "the windows-cef settings without CEF_ROOT did not stop with a message "
                      "naming CEF_ROOT and cmake/fetch_cef.cmake:\n${output}")
endif()
# Whether it went on, from what it left in its build folder rather than from words in its
# output, which names paths (and a checkout's path may hold any word): project() records
# the project's name in the cache and the compilers it found under CMakeFiles/<version>/,
# and the stand-in's folder appears once it is added.
set(stopped "${WORK}/without_root")
set(project_entry "")
if(EXISTS "${stopped}/CMakeCache.txt")
  file(STRINGS "${stopped}/CMakeCache.txt" project_entry REGEX "^CMAKE_PROJECT_NAME:")
endif()
file(GLOB found_compilers "${stopped}/CMakeFiles/*/CMakeCXXCompiler.cmake")
if(project_entry OR found_compilers OR EXISTS "${stopped}/cef_standin")
  message(FATAL_ERROR "the windows-cef settings without CEF_ROOT went on before stopping "
                      "(${stopped} holds a project, compilers or the stand-in):\n${output}")
endif()
message(STATUS "without CEF_ROOT: stopped with a message naming CEF_ROOT and fetch_cef.cmake")

# ---- A CEF_ROOT that is no distribution ----------------------------------------------------
file(MAKE_DIRECTORY "${WORK}/not_a_distribution")
configure(not_a_distribution result output ${preset_settings}
          -DCEF_ROOT=${WORK}/not_a_distribution -DZEL_FETCH_GOOGLETEST=OFF)
if(result EQUAL 0 OR NOT output MATCHES "not[ \n]+a[ \n]+CEF[ \n]+binary[ \n]+distribution")
  message(FATAL_ERROR "a CEF_ROOT without cmake/FindCEF.cmake was not refused:\n${output}")
endif()
message(STATUS "a CEF_ROOT that is no distribution: refused")

# ---- A stand-in distribution: the interface of CEF's CMake files, nothing else -------------
set(cef "${WORK}/cef_binary_standin")
file(WRITE "${cef}/cmake/FindCEF.cmake" [=[
# CEF's flags for code linked with it, as GCC spells /GR- and /EHs-c-, with the definition
# CEF adds for MSVC's library; the definition tells the checker which targets have them.
set(CEF_FOUND TRUE)
set(CEF_INCLUDE_PATH "${CEF_ROOT}")
set(CEF_LIBCEF_DLL_WRAPPER_PATH "${CEF_ROOT}/libcef_dll")
set(CEF_BINARY_DIR "${CEF_ROOT}/Release")
set(CEF_RESOURCE_DIR "${CEF_ROOT}/Resources")
set(CEF_LIB_DEBUG "${CEF_ROOT}/Debug/libcef.lib")
set(CEF_LIB_RELEASE "${CEF_ROOT}/Release/libcef.lib")
set(CEF_BINARY_FILES libcef.dll)
set(CEF_RESOURCE_FILES icudtl.dat)
set(CEF_STANDARD_LIBS "")
macro(ADD_LOGICAL_TARGET target debug_lib release_lib)
  add_library(${target} STATIC IMPORTED)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${release_lib}")
endmacro()
macro(SET_CEF_TARGET_OUT_DIR)
  set(CEF_TARGET_OUT_DIR "${CMAKE_CURRENT_BINARY_DIR}")
endmacro()
macro(COPY_FILES target file_list source_dir target_dir)
endmacro()
macro(SET_LIBRARY_TARGET_PROPERTIES target)
  target_compile_options(${target} PRIVATE -fno-rtti -fno-exceptions)
  target_compile_definitions(${target} PRIVATE _HAS_EXCEPTIONS=0)
endmacro()
macro(SET_EXECUTABLE_TARGET_PROPERTIES target)
  SET_LIBRARY_TARGET_PROPERTIES(${target})
endmacro()
]=])
file(WRITE "${cef}/libcef_dll/CMakeLists.txt" [=[
add_library(libcef_dll_wrapper STATIC wrapper.cc)
SET_LIBRARY_TARGET_PROPERTIES(libcef_dll_wrapper)
]=])
file(WRITE "${cef}/libcef_dll/wrapper.cc" "")
file(WRITE "${cef}/include/cef_app.h" "")
file(WRITE "${cef}/Release/libcef.lib" "")

set(build "${WORK}/with_distribution")
file(WRITE "${build}/.cmake/api/v1/query/codemodel-v2" "")
configure(with_distribution result output ${preset_settings} -DCEF_ROOT=${cef}
          -DZEL_FETCH_GOOGLETEST=OFF -DCMAKE_BUILD_TYPE=Release)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the project does not configure against a CEF distribution:\n${output}")
endif()

# ---- Who links what, and with which flags (CMake's file API) -------------------------------
file(GLOB index "${build}/.cmake/api/v1/reply/index-*.json")
file(READ "${index}" index)
string(JSON object_count LENGTH "${index}" objects)
math(EXPR last "${object_count} - 1")
foreach(o RANGE ${last})
  string(JSON kind GET "${index}" objects ${o} kind)
  if(kind STREQUAL "codemodel")
    string(JSON codemodel_file GET "${index}" objects ${o} jsonFile)
  endif()
endforeach()
set(reply "${build}/.cmake/api/v1/reply")
file(READ "${reply}/${codemodel_file}" codemodel)
string(JSON targets GET "${codemodel}" configurations 0 targets)
string(JSON target_count LENGTH "${targets}")
math(EXPR last "${target_count} - 1")

set(linking "")
foreach(t RANGE ${last})
  string(JSON name GET "${targets}" ${t} name)
  string(JSON target_file GET "${targets}" ${t} jsonFile)
  file(READ "${reply}/${target_file}" target)
  string(JSON type GET "${target}" type)
  # CEF's flags: any compile group with CEF's definition.
  set(flags "")
  string(JSON group_count ERROR_VARIABLE no_groups LENGTH "${target}" compileGroups)
  if(NOT no_groups AND group_count GREATER 0)
    set(flags "without CEF's flags")
    math(EXPR last_group "${group_count} - 1")
    foreach(g RANGE ${last_group})
      string(JSON defines ERROR_VARIABLE no_defines GET "${target}" compileGroups ${g} defines)
      if(NOT no_defines AND defines MATCHES "\"_HAS_EXCEPTIONS=0\"")
        set(flags "with CEF's flags")
      endif()
    endforeach()
  endif()
  set(flags_of_${name} "${flags}")
  if(type STREQUAL "STATIC_LIBRARY")
    string(JSON artifact GET "${target}" artifacts 0 path)
    get_filename_component(artifact "${artifact}" NAME)
    set(library_${artifact} ${name})
  elseif(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    string(JSON fragments ERROR_VARIABLE no_link GET "${target}" link commandFragments)
    if(NOT no_link)
      string(JSON fragment_count LENGTH "${fragments}")
      math(EXPR last_fragment "${fragment_count} - 1")
      foreach(f RANGE ${last_fragment})
        string(JSON role GET "${fragments}" ${f} role)
        string(JSON fragment GET "${fragments}" ${f} fragment)
        if(role STREQUAL "libraries")
          get_filename_component(fragment "${fragment}" NAME)
          list(APPEND linking "${name}|${fragment}")
        endif()
      endforeach()
    endif()
  endif()
endforeach()

foreach(expected IN ITEMS "morv_child|with CEF's flags" "morv_child_core|with CEF's flags"
                          "morv_real_cef_test|with CEF's flags"
                          "morv_child_platform_free_tests|without CEF's flags"
                          "morv_real_cef_plan_tests|without CEF's flags")
  string(REPLACE "|" ";" expected "${expected}")
  list(GET expected 0 name)
  list(GET expected 1 flags)
  if(NOT "${flags_of_${name}}" STREQUAL flags)
    message(FATAL_ERROR "${name} should be built ${flags}, is '${flags_of_${name}}'")
  endif()
endforeach()

set(mixed "")
set(links 0)
foreach(pair IN LISTS linking)
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 binary)
  list(GET pair 1 artifact)
  if(NOT DEFINED library_${artifact})
    continue()  # a system library or an imported one (libcef.lib)
  endif()
  set(library ${library_${artifact}})
  math(EXPR links "${links} + 1")
  if(NOT "${flags_of_${library}}" STREQUAL "${flags_of_${binary}}")
    string(APPEND mixed "\n  ${binary} (${flags_of_${binary}}) links ${library} (${flags_of_${library}})")
  endif()
endforeach()
if(mixed)
  message(FATAL_ERROR "objects built with and without CEF's flags meet in one binary:${mixed}")
endif()
message(STATUS "with a distribution: configured; ${links} links of our libraries, each within one set of flags")
file(REMOVE_RECURSE "${WORK}")
