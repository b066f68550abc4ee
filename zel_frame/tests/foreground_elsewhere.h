// The foreground held by another thread of the test program, for as long as an object lives:
// the test thread's windows are then in the background, as on a CI runner, where the test
// program is not the foreground process and cannot make itself one. Tests that use the focus
// or a menu run in that state everywhere, so they pass neither for having the foreground here
// nor fail for lacking it there.
#pragma once

#include <windows.h>

#include <thread>

namespace zel_test {

class ForegroundElsewhere {
 public:
  ForegroundElsewhere();
  ~ForegroundElsewhere();
  ForegroundElsewhere(const ForegroundElsewhere&) = delete;
  ForegroundElsewhere& operator=(const ForegroundElsewhere&) = delete;

  // True when the foreground window belongs to no window of the calling thread.
  static bool calling_thread_in_background();

 private:
  std::thread thread_;
  DWORD thread_id_ = 0;
};

}  // namespace zel_test
