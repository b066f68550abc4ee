// What embedding costs on real windows, as ratios against a baseline measured in the same run:
//   - syncing 64 registered child windows to new bounds, against a bare Begin/Defer/
//     EndDeferWindowPos batch of the same windows to the same bounds;
//   - a WM_NCHITTEST on an embedding host, against one on a plain window of the same class;
//   - turning drag mode off (every child told, every held-back size report made) for twice
//     as many children, against the same for half of them: linear costs give about 2.
// Usage: eme_bench.exe [--quick]   (--quick: a few rounds, only to show it still runs);
// zel_frame/bench/run_bench.sh runs it in full under Wine.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "zel_frame.h"

namespace {

constexpr int child_count = 64;
constexpr UINT move_and_size = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_NOOWNERZORDER;

double now_us() {
  static LARGE_INTEGER frequency{};
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER t{};
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

HWND create(const wchar_t* cls, DWORD style, HWND parent, int x, int y, int w, int h) {
  return CreateWindowExW(0, cls, L"bench", style, x, y, w, h, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void register_class(const wchar_t* name) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = name;
  RegisterClassW(&wc);
}

// Two layouts of the 64 children, alternated so that every round moves and resizes all.
RECT layout(int round, int i) {
  const int shift = round % 2;
  const int x = (i % 8) * 120 + shift * 7;
  const int y = (i / 8) * 100 + shift * 5;
  return {x, y, 100 + shift * 9, 80 + shift * 6};  // right/bottom hold width/height
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void bare_batch(const std::vector<HWND>& children, int round) {
  HDWP batch = BeginDeferWindowPos(child_count);
  for (int i = 0; i < child_count && batch != nullptr; ++i) {
    const RECT r = layout(round, i);
    batch = DeferWindowPos(batch, children[i], nullptr, r.left, r.top, r.right, r.bottom, move_and_size);
  }
  if (batch != nullptr) EndDeferWindowPos(batch);
}

void set_all_bounds(HWND host, const std::vector<HWND>& children, int round) {
  for (int i = 0; i < child_count; ++i) {
    const RECT r = layout(round, i);
    zel_eme_set_bounds(host, children[i], r.left, r.top, r.right, r.bottom);
  }
}

void register_all(HWND host, const std::vector<HWND>& children) {
  zel_eme_install(host, child_count);
  for (int i = 0; i < child_count; ++i) {
    const RECT r = layout(1, i);
    zel_eme_add_child(host, children[i], r.left, r.top, r.right, r.bottom);
  }
}

struct SyncFigures {
  std::vector<double> bare;
  std::vector<double> batched;
  std::vector<double> two_phase;
};

// Blocks of bare batches (children not registered) and of library syncs (registered),
// alternated so that drift of the machine hits both alike.
void measure_syncs(HWND host, const std::vector<HWND>& children, int blocks, int rounds, SyncFigures& out) {
  int round = 0;
  for (int block = 0; block < blocks; ++block) {
    for (int r = 0; r < rounds; ++r, ++round) {
      const double start = now_us();
      bare_batch(children, round);
      out.bare.push_back(now_us() - start);
      pump();
    }
    register_all(host, children);
    for (int r = 0; r < rounds; ++r, ++round) {
      set_all_bounds(host, children, round);
      const double start = now_us();
      zel_eme_sync_to(host);
      out.batched.push_back(now_us() - start);
      pump();
    }
    for (int r = 0; r < rounds; ++r, ++round) {
      set_all_bounds(host, children, round);
      const double start = now_us();
      zel_eme_sync(host);
      out.two_phase.push_back(now_us() - start);
      pump();
    }
    zel_eme_uninstall(host);
  }
}

double hit_test_ns(HWND window, int count) {
  RECT r{};
  GetWindowRect(window, &r);
  const LPARAM point = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  const double start = now_us();
  for (int i = 0; i < count; ++i) SendMessageW(window, WM_NCHITTEST, 0, point);
  return (now_us() - start) * 1000.0 / count;
}

void count_report(void* /*child*/) {}

// Turning drag mode off for a host with `count` children, each with a held-back size report.
double drag_mode_off_us(int count) {
  HWND host = create(L"ZelEmeBenchHost", WS_OVERLAPPEDWINDOW, nullptr, 0, 0, 400, 300);
  std::vector<HWND> children;
  zel_eme_install(host, count);
  for (int i = 0; i < count; ++i) {
    children.push_back(create(L"ZelEmeBenchChild", WS_CHILD, host, 0, 0, 10, 10));
    zel_eme_add_child(host, children.back(), 0, 0, 10, 10);
  }
  zel_eme_set_was_resized_callback(&count_report);
  std::vector<double> samples;
  for (int round = 0; round < 3; ++round) {
    zel_eme_set_drag_mode(host, 1);
    for (int i = 0; i < count; ++i) zel_eme_set_bounds(host, children[i], 0, 0, 11 + round % 2, 10);
    while (zel_eme_sync_to(host) > 0) {
    }
    const double start = now_us();
    zel_eme_set_drag_mode(host, 0);
    samples.push_back(now_us() - start);
    pump();
  }
  zel_eme_set_was_resized_callback(nullptr);
  zel_eme_uninstall(host);
  DestroyWindow(host);
  pump();
  return median(samples);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int blocks = quick ? 1 : 4;
  const int rounds = quick ? 3 : 40;
  const int hit_tests = quick ? 1000 : 100000;

  register_class(L"ZelEmeBenchHost");
  register_class(L"ZelEmeBenchChild");
  const DWORD top = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  const DWORD child = WS_CHILD | WS_VISIBLE;
  HWND host = create(L"ZelEmeBenchHost", top, nullptr, 0, 0, 1100, 900);
  HWND plain = create(L"ZelEmeBenchHost", top, nullptr, 50, 50, 1100, 900);
  std::vector<HWND> children;
  for (int i = 0; i < child_count; ++i) children.push_back(create(L"ZelEmeBenchChild", child, host, 0, 0, 10, 10));
  pump();

  SyncFigures figures;
  measure_syncs(host, children, blocks, rounds, figures);
  const double bare = median(figures.bare);
  const double batched = median(figures.batched);
  const double two_phase = median(figures.two_phase);
  std::printf("sync of %d child windows to new bounds (median of %d rounds each)\n", child_count, blocks * rounds);
  std::printf("  bare DeferWindowPos batch : %9.1f us\n", bare);
  std::printf("  zel_eme_sync_to (batched) : %9.1f us   ratio %.2f (target <= 1.3)\n", batched, batched / bare);
  std::printf("  zel_eme_sync (two-phase)  : %9.1f us   ratio %.2f (two batches, clips, fills)\n", two_phase,
              two_phase / bare);

  register_all(host, children);
  pump();
  hit_test_ns(host, hit_tests / 10);  // warm up
  const double embedded = hit_test_ns(host, hit_tests);
  const double ordinary = hit_test_ns(plain, hit_tests);
  std::printf("WM_NCHITTEST (%d each)\n", hit_tests);
  std::printf("  plain window              : %9.1f ns\n", ordinary);
  std::printf("  embedding host            : %9.1f ns   ratio %.2f\n", embedded, embedded / ordinary);
  zel_eme_uninstall(host);
  DestroyWindow(plain);
  DestroyWindow(host);

  const int half = quick ? 100 : 2000;
  const double smaller = drag_mode_off_us(half);
  const double larger = drag_mode_off_us(2 * half);
  std::printf("drag mode off, every child told and reported (median of 3)\n");
  std::printf("  %4d children              : %9.1f us\n", half, smaller);
  std::printf("  %4d children              : %9.1f us   ratio %.2f (linear: about 2, limit 3)\n", 2 * half, larger,
              larger / smaller);
  return 0;
}
