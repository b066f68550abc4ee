// The wire codec's share of a 16 MiB message, against a plain memcpy of the same bytes
// measured in the same run. Writing a message is the header, the channel and one copy of
// the payload into memory that is already there (the shared-memory region in the
// renderer); reading one is the arrival checks only, with no copy at all.
//
// Prints Google Benchmark's table, then each figure as a ratio against its limit.
//   short run (test command): zel_wire_codec_bench --benchmark_min_time=0.01
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "morv_child/bridge/zel_wire_codec.h"

namespace {

constexpr size_t kPayloadSize = 16u << 20;
constexpr std::string_view kChannel = "bench";

// Touched once so that neither side pays first-touch page faults inside the loop.
std::vector<uint8_t>& Source() {
  static std::vector<uint8_t> source(kPayloadSize, 0x5A);
  return source;
}

std::vector<uint8_t>& Region() {
  static std::vector<uint8_t> region(
      static_cast<size_t>(zel_wire::WireMessageSize(kChannel.size(), kPayloadSize)), 1);
  return region;
}

void BM_Memcpy16MiB(benchmark::State& state) {
  std::vector<uint8_t>& source = Source();
  std::vector<uint8_t>& region = Region();
  for (auto _ : state) {
    std::memcpy(region.data(), source.data(), kPayloadSize);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPayloadSize);
}

void BM_WriteWireMessage16MiB(benchmark::State& state) {
  std::vector<uint8_t>& source = Source();
  std::vector<uint8_t>& region = Region();
  for (auto _ : state) {
    uint8_t* body =
        zel_wire::WriteWireHeader(region.data(), zel_wire::kBinary, 0, kChannel, kPayloadSize);
    std::memcpy(body, source.data(), kPayloadSize);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPayloadSize);
}

void BM_DecodeWireMessage16MiB(benchmark::State& state) {
  std::vector<uint8_t>& region = Region();
  zel_wire::WriteWireHeader(region.data(), zel_wire::kBinary, 0, kChannel, kPayloadSize);
  for (auto _ : state) {
    auto view = zel_wire::DecodeWireMessage(region.data(), region.size());
    benchmark::DoNotOptimize(view);
  }
}

BENCHMARK(BM_Memcpy16MiB)->UseRealTime();
BENCHMARK(BM_WriteWireMessage16MiB)->UseRealTime();
BENCHMARK(BM_DecodeWireMessage16MiB)->UseRealTime();

// Keeps each benchmark's real time per iteration for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        seconds_[run.run_name.function_name] = run.GetAdjustedRealTime() * 1e-9;
    }
  }
  double Seconds(const std::string& name) const {
    const auto it = seconds_.find(name);
    return it == seconds_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double memcpy_s = reporter.Seconds("BM_Memcpy16MiB");
  const double write_s = reporter.Seconds("BM_WriteWireMessage16MiB");
  const double decode_s = reporter.Seconds("BM_DecodeWireMessage16MiB");
  if (memcpy_s <= 0 || write_s <= 0 || decode_s <= 0) {
    std::fprintf(stderr, "a benchmark did not run\n");
    return 1;
  }
  std::printf("\n%-44s %12s %12s %8s %8s\n", "figure (16 MiB payload)", "system", "limit",
              "ratio", "target");
  std::printf("%-44s %9.3f ms %9.3f ms %8.2f %8s\n", "write header+channel+payload vs memcpy",
              write_s * 1e3, memcpy_s * 1e3, memcpy_s / write_s, ">= 0.8");
  std::printf("%-44s %9.3f us %9.3f ms %8.0f %8s\n", "decode (checks, no copy) vs memcpy",
              decode_s * 1e6, memcpy_s * 1e3, memcpy_s / decode_s, ">> 1");
  return 0;
}
