// The last resort of the end-to-end run: should the run hang beyond every limit of its own
// (CEF never reports its context initialised, so the run's own time limit is never set; a
// browser or CefShutdown never returns), a thread of its own ends the process after a fixed
// time, but first prints the step book's summary, so that the log says which steps were
// seen and which not. Plain C++: how the process ends is given to it.
#ifndef MORV_CHILD_REAL_CEF_TEST_RUN_WATCHDOG_H_
#define MORV_CHILD_REAL_CEF_TEST_RUN_WATCHDOG_H_

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "morv_child/real_cef_test/step_book.h"

namespace real_cef_test {

class RunWatchdog {
 public:
  // After `limit`, notes that it ends the process, prints the summary unless the run already
  // did, and calls `end_process`, which is not expected to return.
  RunWatchdog(StepBook& steps, std::chrono::milliseconds limit,
              std::function<void()> end_process);
  // The run ended in time: the thread stops without a word, and `steps` may go.
  ~RunWatchdog();
  RunWatchdog(const RunWatchdog&) = delete;
  RunWatchdog& operator=(const RunWatchdog&) = delete;

 private:
  void Watch(std::chrono::milliseconds limit);

  StepBook& steps_;
  std::function<void()> end_process_;
  std::mutex mutex_;
  std::condition_variable stopped_changed_;
  bool stopped_ = false;
  std::thread thread_;  // last: started once everything it reads is in place
};

}  // namespace real_cef_test

#endif  // MORV_CHILD_REAL_CEF_TEST_RUN_WATCHDOG_H_
