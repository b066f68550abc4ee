#!/usr/bin/env bash
# Runs the embedding benchmark on real windows under Wine in a private Xvfb and prints its
# ratios (library against bare Win32, measured in the same run).
# Usage: zel_frame/bench/run_bench.sh [BUILD_DIR]
#   BUILD_DIR: a configured and built `windows` preset (default build/windows).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build/windows}" && pwd)"
bench="$build/zel_frame/eme_bench.exe"
[ -f "$bench" ] || { echo "run_bench: $bench not built (cmake --build <dir> --target eme_bench)" >&2; exit 1; }

status=0
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/wine-run.sh" "$bench" || status=$?
WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null || true
exit $status
