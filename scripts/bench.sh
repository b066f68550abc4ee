#!/usr/bin/env bash
# The full benchmarks, on an optimised build of their own (build/bench): the wire codec
# with Google Benchmark, the page bridge on the CEF runtime, then the host's Java library,
# each figure printed as a ratio against its limit measured in the same run. The test
# command runs all three briefly on the debug build only to keep them working; figures come
# from here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=${BENCH_JOBS:-4}
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_OBJCXX_COMPILER=clang++ >/dev/null
cmake --build build/bench -j "$jobs" --target zel_wire_codec_bench morv_renderer morv_bench_baselines \
  zel_bridge_java_tests
echo "=== wire codec"
build/bench/morv_child/zel_wire_codec_bench --benchmark_color=false
echo
echo "=== page bridge"
MORV_RENDERER_ADDON="$PWD/build/bench/cef_standin/addon/morv_renderer.node" \
MORV_BENCH_BASELINES="$PWD/build/bench/cef_standin/addon/morv_bench_baselines.node" \
  node morv_child/bench/bridge_bench.mjs "$@"
echo
echo "=== the host's Java library (zel-bridge-host)"
java -cp build/bench/morv_child/host_java/zel-bridge-host.jar:build/bench/morv_child/host_java/support-classes \
  org.quellyn.zelbridge.bench.ZelBridgeBench
