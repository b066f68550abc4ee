#!/usr/bin/env bash
# Compiles the browser-side handler of docs/morv_child.md, exactly as the page shows it,
# against CEF 143's public headers and the codec header. CEF cannot be linked here, so the
# check is a syntax check with every warning of our own as an error; without the headers
# it says so and is skipped (exit 77).
#   doc_host_handler_check.sh <morv_child.md> <cef headers root> <include root> <c++ compiler>
set -euo pipefail
doc=$1 cef=$2 include_root=$3 cxx=$4
if [ ! -f "$cef/include/cef_client.h" ]; then
  echo "skipped: CEF 143's headers are not at $cef"
  exit 77
fi
source=$(mktemp --suffix=.cc)
trap 'rm -f "$source"' EXIT
# The fenced block right after the marker line.
awk '/<!-- browser-side handler: compiled by the test command -->/ { marked = 1; next }
     marked && /^```cpp$/ { inside = 1; next }
     inside && /^```$/ { exit }
     inside { print }' "$doc" >"$source"
if [ ! -s "$source" ]; then
  echo "$doc: no browser-side handler block after its marker"
  exit 1
fi
"$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Werror \
  -isystem "$cef/gen" -isystem "$cef" -I "$include_root" -x c++ "$source"
echo "the browser-side handler of $doc compiles against $cef ($(wc -l <"$source") lines)"
