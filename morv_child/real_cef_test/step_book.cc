/*
 * Keeps one State per step, plus the failure text of each failed step, in arrays indexed by the
 * Step's value. Every public member takes mutex_ so that the run's thread and the watchdog's
 * thread can share one book. Pass and Fail each print a line the moment a step is decided.
 * PrintSummary prints once, listing every step that is not passed and then the verdict. Its later
 * calls print nothing and return false.
 */
#include "morv_child/real_cef_test/step_book.h"

namespace real_cef_test {

// Gives the human text of a step for the log. kCount and any value outside the enum fall through
// to "?".
const char* StepBook::Title(Step step) {
  switch (step) {
    case Step::kSchemePage:
      return "a page of the launch file's custom scheme loads, its origin as CEF registered it";
    case Step::kBridgeOnAllowedPage:
      return "the allowed page has zelBridge (allowlist in the extra information, then ZEL_CONFIG)";
    case Step::kTextBothWays:
      return "text host -> page -> host, UTF-8 intact";
    case Step::kBinaryBothWays:
      return "binary host -> page -> host";
    case Step::kPageRequest:
      return "a page request answered by the host resolves the page's promise";
    case Step::kHostRequestPromise:
      return "a host request answered by the page's promise";
    case Step::kErrorHostToPage:
      return "an error answer from the host rejects the page's promise";
    case Step::kErrorPageToHost:
      return "errors from the page: a rejected handler promise, a channel without handler";
    case Step::kWaitingRequestHoldsItsChannel:
      return "a waiting host request holds back its channel while another channel flows";
    case Step::kSyncAnswerBeforeMicrotasks:
      return "a synchronous onRequest answer reaches the host before what its microtasks send";
    case Step::kRouterQuery:
      return "a message router query is answered";
    case Step::kCrossSiteNavigation:
      return "navigation to another site: the new page's bridge works";
    case Step::kSameSiteNavigation:
      return "navigation to a second page of the same site: its bridge works";
    case Step::kBackNavigation:
      return "back to the first page of the site: its bridge works";
    case Step::kNoBridgeInSecondBrowser:
      return "a popup of the bridged page (same renderer, second browser) has no zelBridge";
    case Step::kOldInstallationRefused:
      return "calls kept from a page that went away throw a ZelBridge error and send nothing";
    case Step::kRefusedOrigin:
      return "a page outside the allowlist has no zelBridge";
    case Step::kRefusedPopup:
      return "a popup of that page has no zelBridge, neither its first document nor its page";
    case Step::kConfigReplacesExtraInfo:
      return "a ZEL_CONFIG that allows that page replaces the extra information's list: the "
             "page gets zelBridge without a reload";
    case Step::kCount:
      break;
  }
  return "?";
}

void StepBook::Pass(Step step, const std::string& detail) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Any decided step is left alone. A repeated pass, or a pass after a failure, prints nothing and
  // keeps the old state.
  if (IsDecidedLocked(step)) return;
  state_[Index(step)] = State::kPassed;
  Line("ok  ", step, detail);
}

void StepBook::Fail(Step step, const std::string& detail) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // A second failure keeps the first detail and prints nothing. A failure after a pass turns the
  // step to failed and prints a FAIL line after the earlier ok line.
  if (state_[Index(step)] == State::kFailed) return;
  state_[Index(step)] = State::kFailed;
  failure_[Index(step)] = detail;
  Line("FAIL", step, detail);
}

bool StepBook::IsDecided(Step step) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return IsDecidedLocked(step);
}

bool StepBook::IsPassed(Step step) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return state_[Index(step)] == State::kPassed;
}

// Any step still open or failed makes this false, so a run that never reached a step cannot pass.
bool StepBook::AllPassed() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (State state : state_) {
    if (state != State::kPassed) return false;
  }
  return true;
}

void StepBook::Note(const std::string& line) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // std::endl flushes each line, so the text is already written if the process is then ended.
  out_ << "        " << line << std::endl;
}

// Callers hold mutex_. Steps are numbered from 1, so kSchemePage prints as "1.". An empty detail
// leaves off the colon.
void StepBook::Line(const char* mark, Step step, const std::string& detail) {
  out_ << "[" << mark << "] " << (Index(step) + 1) << ". " << Title(step);
  if (!detail.empty()) out_ << ": " << detail;
  out_ << std::endl;
}

// Passed steps are only counted. An open step prints as MISS with "not seen", and a failed one
// prints as FAIL with its stored detail.
bool StepBook::PrintSummary() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (summary_printed_) return false;
  summary_printed_ = true;
  int passed = 0;
  for (int i = 0; i < kStepCount; ++i) {
    const auto step = static_cast<Step>(i);
    if (state_[i] == State::kPassed) {
      ++passed;
    } else if (state_[i] == State::kOpen) {
      Line("MISS", step, "not seen");
    } else {
      Line("FAIL", step, failure_[i]);
    }
  }
  // Example: 2 passed of the 19 steps prints "real_cef_test: 2 of 19 steps seen - FAILED". Only
  // all 19 passed drops the suffix.
  out_ << "real_cef_test: " << passed << " of " << kStepCount << " steps seen"
       << (passed == kStepCount ? "" : " - FAILED") << std::endl;
  return true;
}

}  // namespace real_cef_test
