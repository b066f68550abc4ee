// The steps of the real-CEF end-to-end run and what was seen of each: one line per step as
// it is decided, and a summary at the end. The run passes only when every step was seen.
// The run writes it on CEF's UI thread; the watchdog reads it from a thread of its own, so
// every member takes the book's lock.
#ifndef MORV_CHILD_REAL_CEF_TEST_STEP_BOOK_H_
#define MORV_CHILD_REAL_CEF_TEST_STEP_BOOK_H_

#include <array>
#include <mutex>
#include <ostream>
#include <string>

namespace real_cef_test {

enum class Step {
  kSchemePage,
  kBridgeOnAllowedPage,
  kTextBothWays,
  kBinaryBothWays,
  kPageRequest,
  kHostRequestPromise,
  kErrorHostToPage,
  kErrorPageToHost,
  kWaitingRequestHoldsItsChannel,
  kSyncAnswerBeforeMicrotasks,
  kRouterQuery,
  kCrossSiteNavigation,
  kSameSiteNavigation,
  kBackNavigation,
  kNoBridgeInSecondBrowser,
  kOldInstallationRefused,
  kRefusedOrigin,
  kRefusedPopup,
  kConfigReplacesExtraInfo,
  kCount
};

inline constexpr int kStepCount = static_cast<int>(Step::kCount);

class StepBook {
 public:
  explicit StepBook(std::ostream& out) : out_(out) {}

  // A step is seen once; a failure afterwards still fails it, a pass never undoes a failure.
  void Pass(Step step, const std::string& detail);
  void Fail(Step step, const std::string& detail);
  bool IsDecided(Step step) const;
  bool IsPassed(Step step) const;
  bool AllPassed() const;

  // A line that belongs to no step: set-up, phases, what arrived unexpectedly.
  void Note(const std::string& line);
  // One line per step that was not seen, then the verdict; once only, whoever asks first
  // (the run at its end, or the watchdog): false, and nothing printed, after that.
  bool PrintSummary();

  static const char* Title(Step step);

 private:
  enum class State { kOpen, kPassed, kFailed };
  static int Index(Step step) { return static_cast<int>(step); }
  // With the lock held.
  bool IsDecidedLocked(Step step) const { return state_[Index(step)] != State::kOpen; }
  void Line(const char* mark, Step step, const std::string& detail);

  mutable std::mutex mutex_;
  std::ostream& out_;
  std::array<State, kStepCount> state_{};
  std::array<std::string, kStepCount> failure_{};
  bool summary_printed_ = false;
};

}  // namespace real_cef_test

#endif  // MORV_CHILD_REAL_CEF_TEST_STEP_BOOK_H_
