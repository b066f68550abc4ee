#!/usr/bin/env bash
# Runs the zel_frame demo host under Wine in a private Xvfb and saves a PNG of the window
# after each step (the program prints "screenshot NAME X Y W H" and waits for NAME.png).
# Usage: zel_frame/demo/run_demo.sh [BUILD_DIR] [SCREENS_DIR]
#   BUILD_DIR: a configured and built `windows` preset (default build/windows)
#   SCREENS_DIR: where the PNGs go (default build/demo/screens)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build/windows}" && pwd)"
screens="${2:-$root/build/demo/screens}"
demo="$build/zel_frame/demo/zel_frame_host_demo.exe"
[ -f "$demo" ] || { echo "run_demo: $demo not built" >&2; exit 1; }
mkdir -p "$screens"
screens="$(cd "$screens" && pwd)"
rm -f "$screens"/0*.png

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  runner=$1 demo=$2 screens=$3 prefix=$4
  # The build'"'"'s runner makes the Wine prefix (with Wine managing its own windows) on
  # first use; the demo itself runs under wine directly so that its output can be followed.
  "$runner" cmd /c exit >/dev/null 2>&1 || true
  export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
  out=$(mktemp)
  wine "$demo" "$screens" >"$out" 2>&1 </dev/null &
  pid=$!
  shown=0
  # Print the output as it comes and answer each screenshot request.
  while :; do
    total=$(wc -l <"$out")
    while [ "$shown" -lt "$total" ]; do
      shown=$((shown + 1))
      line=$(sed -n "${shown}p" "$out")
      if [[ "$line" == screenshot\ * ]]; then
        read -r _ name x y w h <<<"$line"
        # Inside the screen only: a maximized window may reach past its edges.
        [ "$x" -lt 0 ] && { w=$((w + x)); x=0; }
        [ "$y" -lt 0 ] && { h=$((h + y)); y=0; }
        xwd -root -display "$DISPLAY" | convert xwd:- -crop "${w}x${h}+${x}+${y}" +repage "$screens/.$name.png"
        mv "$screens/.$name.png" "$screens/$name.png"
        echo "  (screenshot saved: $screens/$name.png)"
      else
        printf "%s\n" "$line"
      fi
    done
    kill -0 "$pid" 2>/dev/null || { [ "$shown" -ge "$(wc -l <"$out")" ] && break; }
    sleep 0.1
  done
  rc=0; wait "$pid" || rc=$?
  rm -f "$out"
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  exit $rc
' _ "$build/wine-run.sh" "$demo" "$screens" "$build/wineprefix"
