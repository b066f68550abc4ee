# Warnings are errors in our own code (not in third-party or platform headers).
function(zel_strict target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  endif()
endfunction()

# Static C/C++ runtimes for Windows binaries built with mingw-w64: Wine and Windows then
# need no libwinpthread/libstdc++ DLLs beside them.
function(zel_static_runtime target)
  if(MINGW)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()
