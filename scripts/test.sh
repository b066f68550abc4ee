#!/usr/bin/env bash
# Builds everything and runs every test: the native Linux build (platform-free code,
# the CEF runtime on Node's V8, cliphold on GNUstep with a JVM), the same platform-free
# code under AddressSanitizer/UBSan with the fuzzers, and the Windows cross build whose
# tests run under Wine inside Xvfb.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 1

jobs=$(nproc)
logdir=build/logs
mkdir -p "$logdir"
passed=0
failed=0
skipped=0
status=0

count_ctest() { # reads CTest's summary line from a log
  local line total nfail nskip
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  if [ -z "$line" ]; then
    failed=$((failed + 1))
    return
  fi
  nfail=$(sed -E 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
  # A test that could not run here (e.g. CEF's headers absent) is skipped, not passed.
  nskip=$(grep -cE '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' "$1")
  passed=$((passed + total - nfail - nskip))
  failed=$((failed + nfail))
  skipped=$((skipped + nskip))
}

run_preset() { # configure, build and test one preset; $2 wraps ctest (e.g. xvfb-run)
  local preset=$1
  shift
  echo "=== $preset: configure and build"
  if ! cmake --preset "$preset" >"$logdir/$preset-configure.log" 2>&1; then
    cat "$logdir/$preset-configure.log"
    echo "=== $preset: configure FAILED"
    status=1; failed=$((failed + 1)); return
  fi
  if ! cmake --build --preset "$preset" -j "$jobs" >"$logdir/$preset-build.log" 2>&1; then
    tail -n 80 "$logdir/$preset-build.log"
    echo "=== $preset: build FAILED"
    status=1; failed=$((failed + 1)); return
  fi
  echo "=== $preset: test"
  "$@" ctest --preset "$preset" 2>&1 | tee "$logdir/$preset-test.log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  count_ctest "$logdir/$preset-test.log"
}

run_preset linux
run_preset linux-sanitize
run_preset windows xvfb-run -a -s "-screen 0 1280x1024x24"
WINEPREFIX="$PWD/build/windows/wineprefix" wineserver -k 2>/dev/null || true

echo
if [ "$skipped" -gt 0 ]; then
  echo "total: $passed passed, $failed failed, $skipped skipped (listed under \"did not run\" above)"
else
  echo "total: $passed passed, $failed failed"
fi
exit $status
