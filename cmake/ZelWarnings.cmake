# Warnings are errors in our own code (not in third-party or platform headers).
function(zel_strict target)
  if(MSVC)
    # /utf-8: the sources are UTF-8 whatever the build machine's code page.
    # _CRT_SECURE_NO_WARNINGS: the code calls the standard C functions (sscanf, ...), not
    # Microsoft's _s variants, which MSVC would otherwise warn about as deprecated.
    # (C and C++ only: the resource compiler of the same target takes none of these.)
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:/W4;/WX;/utf-8>")
    target_compile_definitions(${target} PRIVATE _CRT_SECURE_NO_WARNINGS)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  endif()
endfunction()

# Static C/C++ runtimes for Windows binaries built with mingw-w64: Wine and Windows then
# need no libwinpthread/libstdc++ DLLs beside them. (MSVC builds choose theirs with
# CMAKE_MSVC_RUNTIME_LIBRARY, see the windows-cef preset.)
function(zel_static_runtime target)
  if(MINGW)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()
