#!/usr/bin/env bash
# Shows the zel_frame custom frame on a real window under Wine in a private Xvfb: prints the
# hit tests, client rectangles and events, and saves a screenshot.
# Usage: zel_frame/frame/demo/run_demo.sh [BUILD_DIR] [SCREENSHOT.png]
#   BUILD_DIR: a configured and built `windows` preset (default build/windows).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../../build/windows}" && pwd)"
shot="${2:-$build/zel_frame_demo.png}"
demo="$build/zel_frame/zel_frame_demo.exe"
[ -f "$demo" ] || { echo "run_demo: $demo not built (cmake --build <dir> --target zel_frame_demo)" >&2; exit 1; }

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  # The build'"'"'s runner makes the Wine prefix on first use; the demo itself runs under
  # wine directly so that its output can be watched while the window is up.
  "$1" cmd /c exit >/dev/null 2>&1 || true
  export WINEPREFIX="$4" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
  out=$(mktemp)
  wine "$2" 2500 >"$out" 2>&1 </dev/null &
  pid=$!
  for _ in $(seq 1 200); do grep -q "ready for a screenshot" "$out" && break; sleep 0.1; done
  if command -v xwd >/dev/null && command -v convert >/dev/null; then
    xwd -root -display "$DISPLAY" | convert xwd:- "$3" && echo "(screenshot: $3)" >>"$out.shot"
  fi
  wait "$pid"
  grep -v "ready for a screenshot" "$out"
  [ -f "$out.shot" ] && cat "$out.shot" && rm -f "$out.shot"
  rm -f "$out"
  WINEPREFIX="$4" wineserver -k 2>/dev/null || true
' _ "$build/wine-run.sh" "$demo" "$shot" "$build/wineprefix"
