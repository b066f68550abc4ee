#!/usr/bin/env bash
# The main job: builds the deliverables and shows each at work.
#   1. morv_child's ChildApp in a simulated renderer on Node's V8: schemes from the
#      launch file, routers from the host's configurations, dispatch by name.
#   2. morv_child.exe under Wine, started by a program that plays the host's browser process.
#   3. zel_frame's custom frame on a real window under Wine (hit tests, events, screenshot).
#   4. cliphold on GNUstep's pasteboard, driven from a real JVM.
set -euo pipefail
cd "$(dirname "$0")/.."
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
echo "building the linux and windows presets (logs in build/logs/) ..."
build linux
build windows

echo
echo "=== 1. morv_child in a simulated renderer (the CEF runtime on Node's V8)"
MORV_RENDERER_ADDON="$PWD/build/linux/cef_standin/addon/morv_renderer.node" node morv_child/demo/demo.mjs

echo
echo "=== 2. morv_child.exe under Wine, started by a stand-in for the host's browser process"
xvfb-run -a -s "-screen 0 1280x1024x24" build/windows/wine-run.sh \
  build/windows/morv_child/morv_child_host_demo.exe
WINEPREFIX="$PWD/build/windows/wineprefix" wineserver -k 2>/dev/null || true

echo
echo "=== 3. zel_frame: the custom frame on a real window under Wine"
bash zel_frame/frame/demo/run_demo.sh build/windows "$PWD/build/demo/zel_frame.png"

echo
echo "=== 4. cliphold: the pasteboard from Java (GNUstep's pasteboard server)"
bash cliphold/demo/run_demo.sh build/linux
