#!/usr/bin/env bash
# The main job: installs what is missing, builds the deliverables and shows each at work.
#   1. The page bridge: a Java host built on the zel-bridge-host library talks to the page in
#      morv_child/demo/page.js through morv_child's ChildApp in a simulated renderer on Node's
#      V8; then the launch file's schemes and the message routers.
#   2. zel_frame under Wine: a framed window with three embedded stand-in browser views,
#      resized, one view hidden, two swapped, maximized; screenshots in build/demo/screens/.
#   3. morv_child.exe under Wine, started by a program that plays the host's browser process.
#   4. cliphold on GNUstep's pasteboard, driven from a real JVM.
# Nothing is left running afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# Every process this demo starts (Xvfb, Wine, gpbs, node, java) inherits this marker, so
# the end can check that none of them is left.
export ZEL_DEMO_RUN="zel-demo-$$-$(date +%s%N)"
bash scripts/install-deps.sh

jobs=$(nproc)
mkdir -p build/logs build/demo
build() { # preset: configure and build quietly, show the log only on failure
  if ! { cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"; } >"build/logs/demo-$1.log" 2>&1; then
    tail -n 60 "build/logs/demo-$1.log"
    echo "demo: building preset $1 failed" >&2
    exit 1
  fi
}
stop_wine() { # end this build's Wine server and wait until it is gone, so the next scene starts afresh
  WINEPREFIX="$root/build/windows/wineprefix" wineserver -k 2>/dev/null || true
  WINEPREFIX="$root/build/windows/wineprefix" wineserver -w 2>/dev/null || true
}
trap stop_wine EXIT

echo "building the linux and windows presets (logs in build/logs/) ..."
build linux
build windows
# The install layout a host copies (docs/install.md).
cmake --install build/windows --prefix build/dist/windows >/dev/null
cmake --install build/linux --prefix build/dist/linux >/dev/null
echo "install layout: build/dist/windows/ (morv_child.exe, zel_frame.dll, headers, Java class and library, typings)"
addon="$root/build/linux/cef_standin/addon/morv_renderer.node"

echo
echo "=== 1. morv_child: the page bridge between a page (a renderer on Node's V8) and a Java host"
echo "       built on the zel-bridge-host library (build/dist/linux/lib/zel-bridge-host.jar)"
MORV_RENDERER_ADDON="$addon" java \
  -cp build/dist/linux/lib/zel-bridge-host.jar:build/linux/morv_child/host_java/support-classes \
  org.quellyn.zelbridge.demo.BridgeDemo morv_child/host_java/relay/page_relay.mjs morv_child/demo/page.js
echo
echo "--- 1b. morv_child: custom schemes from the launch file and the message routers"
MORV_RENDERER_ADDON="$addon" node morv_child/demo/demo.mjs

echo
echo "=== 2. zel_frame under Wine: the custom frame and three embedded browser views"
bash zel_frame/demo/run_demo.sh build/windows build/demo/screens
echo "screenshots of the five steps: build/demo/screens/"
stop_wine

echo
echo "=== 3. morv_child.exe under Wine, started by a stand-in for the host's browser process"
xvfb-run -a -s "-screen 0 1280x1024x24" build/windows/wine-run.sh \
  build/windows/morv_child/morv_child_host_demo.exe
stop_wine

echo
echo "=== 4. cliphold: the pasteboard from Java (GNUstep's pasteboard server)"
bash cliphold/demo/run_demo.sh build/linux

stop_wine
left_behind() { # processes other than this script that carry the marker
  local p
  for p in /proc/[0-9]*; do
    [ "${p#/proc/}" = "$$" ] && continue
    [ "${p#/proc/}" = "$BASHPID" ] && continue
    tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qx "ZEL_DEMO_RUN=$ZEL_DEMO_RUN" &&
      echo "${p#/proc/} $(tr '\0' ' ' <"$p/cmdline" 2>/dev/null)"
  done
  return 0
}
sleep 1
left=$(left_behind)
echo
if [ -z "$left" ]; then
  echo "demo finished: all four scenes ran, and no process of the demo is left running"
else
  echo "demo finished, but these processes of the demo are still running:"
  echo "$left"
  exit 1
fi
