// The tests' form of the sync platform: a host table in memory behind a mutex, and a log of
// every call the syncs make. Hooks stand in for the windows' position handlers, which run
// inside a commit and may call back into the library.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "child_table.h"
#include "sync_platform.h"

namespace zel_test {

enum class Op { begin, add, commit, abandon, clip, unclip, fill, flush, forget_dead };

struct Call {
  Op op;
  zel::WindowHandle hwnd;
  zel::Bounds bounds;  // add: the bounds; clip: (0, 0, w, h); begin: width = expected
  uint32_t flags;
};

inline zel::WindowHandle window(int i) { return reinterpret_cast<zel::WindowHandle>(static_cast<uintptr_t>(0x1000 + i)); }

class RecordingSyncPlatform final : public zel::SyncPlatform {
 public:
  explicit RecordingSyncPlatform(int32_t capacity = 128) { install(capacity); }
  ~RecordingSyncPlatform() { std::free(children_); }

  // ---- the host table -----------------------------------------------------------------
  void install(int32_t capacity) {
    std::free(children_);
    children_ = static_cast<zel::EmeChild*>(std::calloc(static_cast<size_t>(capacity), sizeof(zel::EmeChild)));
    capacity_ = capacity;
    count_ = 0;
    index_ = zel::ChildIndex();
    installed_ = true;
  }
  // The host goes: the table is freed, as zel_eme_uninstall does.
  void uninstall() {
    index_ = zel::ChildIndex();
    std::free(children_);
    children_ = nullptr;
    count_ = 0;
    capacity_ = 0;
    installed_ = false;
  }
  // Registers a child, growing the table into new memory when it is full (as realloc may).
  void add(zel::WindowHandle hwnd, const zel::Bounds& bounds) {
    if (count_ == capacity_) {
      const int32_t capacity = zel::grown_capacity(capacity_);
      auto* grown = static_cast<zel::EmeChild*>(std::calloc(static_cast<size_t>(capacity), sizeof(zel::EmeChild)));
      std::memcpy(grown, children_, zel::table_bytes(count_));
      std::free(children_);
      children_ = grown;
      capacity_ = capacity;
    }
    index_.add(hwnd, count_);
    children_[count_++] = zel::new_entry(hwnd, bounds);
  }
  void remove(zel::WindowHandle hwnd) { index_.remove(children_, &count_, index_.find(hwnd)); }
  void set_bounds(zel::WindowHandle hwnd, const zel::Bounds& bounds) {
    const int32_t index = zel::find_child_index(children_, count_, hwnd);
    if (index >= 0) zel::update_target(children_[index], bounds);
  }
  zel::EmeChild* entry(zel::WindowHandle hwnd) {
    const int32_t index = zel::find_child_index(children_, count_, hwnd);
    return index < 0 ? nullptr : &children_[index];
  }
  int32_t count() const { return count_; }
  void set_in_size_move(int32_t value) { in_size_move_ = value; }
  std::mutex& mutex() { return mutex_; }

  // ---- behaviour of the platform ------------------------------------------------------
  std::set<zel::WindowHandle> dead;              // windows that no longer exist
  // Gone without the library seeing it (their thread ended): still "known alive" to it.
  std::set<zel::WindowHandle> silently_dead;
  std::set<zel::WindowHandle> unhooked;          // alive, but not running the library's procedure
  int exists_asked = 0;                          // window_exists calls
  int exists_asked_under_lock = 0;
  int fail_add_at = -1;                          // this add (0-based, over the platform's life) fails
  bool fail_every_add = false;
  std::function<void()> on_commit;               // runs inside each commit, without the lock
  std::map<zel::WindowHandle, zel::Bounds> size; // current outer sizes (window_size)
  bool record = true;
  std::vector<Call> calls;
  int commits = 0;
  std::atomic<int> locked{0};  // lock depth, to check that nothing calls out under the lock
  int calls_under_lock = 0;

  // ---- SyncPlatform -------------------------------------------------------------------
  void lock_tables() override {
    mutex_.lock();
    ++locked;
  }
  void unlock_tables() override {
    --locked;
    mutex_.unlock();
  }
  bool find_table(zel::WindowHandle /*host*/, zel::HostTable* table) override {
    if (!installed_) return false;
    *table = {children_, count_, in_size_move_, &index_};
    return true;
  }
  bool known_alive(zel::WindowHandle window) override { return dead.count(window) == 0 && unhooked.count(window) == 0; }
  bool window_exists(zel::WindowHandle window) override {
    ++exists_asked;
    if (locked != 0) ++exists_asked_under_lock;
    return dead.count(window) == 0 && silently_dead.count(window) == 0;
  }
  void forget_dead(zel::WindowHandle /*host*/, zel::WindowHandle window) override {
    note({Op::forget_dead, window, {}, 0});
    std::lock_guard<std::mutex> hold(mutex_);
    if (zel::EmeChild* child = entry(window); child != nullptr) child->destroyed = 1;
    silently_dead.erase(window);
    dead.insert(window);
  }
  bool begin_batch(int32_t expected) override {
    note({Op::begin, nullptr, {0, 0, expected, 0}, 0});
    return true;
  }
  // As the platform does, an add fails for a window that is gone and drops the whole batch.
  bool add_to_batch(zel::WindowHandle window, const zel::Bounds& bounds, uint32_t flags) override {
    const bool fails = adds_++ == fail_add_at || fail_every_add || !window_exists_quietly(window);
    note({Op::add, window, bounds, flags});
    return !fails;
  }
  void commit_batch() override {
    note({Op::commit, nullptr, {}, 0});
    ++commits;
    if (on_commit) on_commit();
  }
  void abandon_batch() override { note({Op::abandon, nullptr, {}, 0}); }
  bool window_size(zel::WindowHandle window, int32_t* width, int32_t* height) override {
    auto found = size.find(window);
    if (found == size.end()) return false;
    *width = found->second.width;
    *height = found->second.height;
    return true;
  }
  // The memo carries the window, so that each unclip can be matched with its clip.
  bool clip_window(zel::WindowHandle window, int32_t width, int32_t height, zel::ClipMemo* memo) override {
    note({Op::clip, window, {0, 0, width, height}, 0});
    *memo = {window, window};
    return true;
  }
  void unclip_window(zel::WindowHandle window, const zel::ClipMemo& memo) override {
    note({Op::unclip, window, {}, 0});
    if (memo.own_region != window || memo.clip != window) ++mismatched_unclips;
  }
  int mismatched_unclips = 0;  // unclips given another window's memo
  void fill_window(zel::WindowHandle window) override { note({Op::fill, window, {}, 0}); }
  void flush_compositor() override { note({Op::flush, nullptr, {}, 0}); }

  std::vector<Call> of(Op op) const {
    std::vector<Call> out;
    for (const Call& c : calls) {
      if (c.op == op) out.push_back(c);
    }
    return out;
  }

 private:
  bool window_exists_quietly(zel::WindowHandle window) const {
    return dead.count(window) == 0 && silently_dead.count(window) == 0;
  }
  void note(const Call& call) {
    if (locked != 0) ++calls_under_lock;
    if (record) calls.push_back(call);
  }

  std::mutex mutex_;
  zel::EmeChild* children_ = nullptr;
  zel::ChildIndex index_;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  int32_t in_size_move_ = 0;
  bool installed_ = false;
  int adds_ = 0;
};

}  // namespace zel_test
