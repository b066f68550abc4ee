#!/usr/bin/env bash
# Compiles, syntax only, every source of morv_child and the real-CEF end-to-end program
# against CEF 143's own public headers, when they are on this machine:
#   - every platform-neutral source and the POSIX platform file with the native compiler;
#   - every source that morv_child.exe is built from, and the end-to-end program, with the
#     mingw-w64 compiler as Windows code: no RTTI and no exceptions, and the Windows defines
#     that CEF's CMake files give every target linked with CEF.
# Both in the C++ standard the builds use (CMAKE_CXX_STANDARD, which the MSVC build against
# CEF uses too), so that nothing of a later standard passes here and fails there.
# The headers belong to CEF, not to the project: a clone without them skips the check and
# says so.
#
#   real_cef_headers_check.sh <project root> <headers folder or ""> <native c++> <mingw c++>
#                             <c++ standard, e.g. 17>
#
# The headers folder is, in this order: the second argument (CMake's ZEL_CEF_HEADERS), the
# ZEL_CEF_HEADERS environment variable, or ../shared/cef143 beside the project root. It is
# either that folder (include/ and gen/) or the root of a CEF binary distribution.
set -uo pipefail

root=$(cd "$1" && pwd)
headers=${2:-${ZEL_CEF_HEADERS:-$root/../shared/cef143}}
native_cxx=$3
mingw_cxx=$4
standard=$5

if [ ! -f "$headers/include/cef_app.h" ]; then
  echo "CEF 143 headers: skipped, none at $headers"
  echo "(set ZEL_CEF_HEADERS to a folder with CEF 143's include/ to run this check)"
  exit 0
fi
headers=$(cd "$headers" && pwd)

neutral=()
windows=()
for source in "$root"/morv_child/*.cc "$root"/morv_child/bridge/*.cc; do
  case $(basename "$source") in
    *_win.cc) windows+=("$source") ;;
    *_posix.cc) neutral+=("$source") ;;
    *) neutral+=("$source"); windows+=("$source") ;;
  esac
done
# The program's own sources; its plan's unit test (*_test.cc) is built with GoogleTest instead.
for source in "$root"/morv_child/real_cef_test/*.cc; do
  case $source in
    *_test.cc) ;;
    *) [ -e "$source" ] && windows+=("$source") ;;
  esac
done

# CEF's headers are included as system headers, as the builds do: warnings-as-errors is
# for our code.
cef_includes=(-isystem "$headers/gen" -isystem "$headers" -I "$root")
native_flags=(-std=c++"$standard" -fsyntax-only -Wall -Wextra -Wpedantic -Werror "${cef_includes[@]}")
windows_flags=(-std=c++"$standard" -fsyntax-only -Wall -Wextra -Wpedantic -Werror -fno-rtti -fno-exceptions
               -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX -DWINVER=0x0A00
               -D_WIN32_WINNT=0x0A00 "${cef_includes[@]}")

work=$(mktemp -d "${TMPDIR:-/tmp}/real-cef-headers.XXXXXX")
trap 'rm -rf "$work"' EXIT

jobs=$(nproc 2>/dev/null || echo 4)
index=0
compile() { # <label> <source> <compiler> <flags...>; result in $work/<index>.{out,rc,label}
  local label=$1 source=$2 compiler=$3
  shift 3
  local n=$index
  index=$((index + 1))
  echo "$label ${source#"$root"/}" >"$work/$n.label"
  (
    "$compiler" "$@" "$source" >"$work/$n.out" 2>&1
    echo $? >"$work/$n.rc"
  ) &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
}

for source in "${neutral[@]}"; do compile native "$source" "$native_cxx" "${native_flags[@]}"; done
for source in "${windows[@]}"; do compile windows "$source" "$mingw_cxx" "${windows_flags[@]}"; done
wait

failed=0
for ((n = 0; n < index; ++n)); do
  if [ "$(cat "$work/$n.rc")" = 0 ]; then
    echo "ok     $(cat "$work/$n.label")"
  else
    echo "FAILED $(cat "$work/$n.label")"
    sed 's/^/    /' "$work/$n.out"
    failed=$((failed + 1))
  fi
done
echo "CEF 143 headers at $headers: $index compiles, $failed failed"
[ "$failed" -eq 0 ]
