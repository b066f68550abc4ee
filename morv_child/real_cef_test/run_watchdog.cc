/*
 * A thread started at construction waits up to the limit for the destructor to set stopped_. If
 * that wait times out, the thread notes the timeout in the step book, prints the summary or notes
 * that the run's own summary stands, and then calls end_process.
 */
#include "morv_child/real_cef_test/run_watchdog.h"

#include <string>
#include <utility>

namespace real_cef_test {

RunWatchdog::RunWatchdog(StepBook& steps, std::chrono::milliseconds limit,
                         std::function<void()> end_process)
    : steps_(steps),
      end_process_(std::move(end_process)),
      thread_([this, limit] { Watch(limit); }) {}

RunWatchdog::~RunWatchdog() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  stopped_changed_.notify_all();
  thread_.join();
}

void RunWatchdog::Watch(std::chrono::milliseconds limit) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also covers a stop set before the wait began and any spurious wakeup; true
    // means the run stopped in time.
    if (stopped_changed_.wait_for(lock, limit, [this] { return stopped_; })) return;
  }
  // Truncates to whole seconds: a 1 ms limit prints 0 s.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
  steps_.Note("real_cef_test: the watchdog ends the process: the run did not end within " +
              std::to_string(seconds) + " s");
  if (!steps_.PrintSummary()) {
    steps_.Note("real_cef_test: the summary above stands; what hung came after it");
  }
  end_process_();
}

}  // namespace real_cef_test
