// The end-to-end run's watchdog: when it ends a run that hung, the log still says which
// steps were seen and which not, once; a run that ended in time hears nothing of it.
#include "morv_child/real_cef_test/run_watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <sstream>
#include <string>

#include "morv_child/real_cef_test/step_book.h"

namespace real_cef_test {
namespace {

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

struct HungRun {
  const char* why;
  std::function<void(StepBook&)> before;  // what the run did before it hung
  int missing;                            // steps the summary lists as not seen
  int failed;                             // steps that failed
  const char* verdict;                    // the one verdict line the log must hold
  bool summary_by_watchdog;
};

TEST(RunWatchdog, EndsAHungRunOnlyAfterTheLogSaysWhatWasSeenAndWhatNot) {
  const HungRun cases[] = {
      {"CEF never reported its context initialised: nothing ran", [](StepBook&) {},
       kStepCount, 0, "real_cef_test: 0 of 19 steps seen - FAILED\n", true},
      {"the run hung half way: what passed, what failed, what was not seen",
       [](StepBook& steps) {
         steps.Pass(Step::kSchemePage, "");
         steps.Pass(Step::kBridgeOnAllowedPage, "");
         steps.Fail(Step::kTextBothWays, "the echo differs");
       },
       kStepCount - 3, 1, "real_cef_test: 2 of 19 steps seen - FAILED\n", true},
      {"the run printed its summary, then CefShutdown hung: no second summary",
       [](StepBook& steps) {
         steps.Pass(Step::kSchemePage, "");
         steps.PrintSummary();
       },
       kStepCount - 1, 0, "real_cef_test: 1 of 19 steps seen - FAILED\n", false},
  };
  for (const HungRun& c : cases) {
    std::ostringstream out;
    StepBook steps(out);
    c.before(steps);
    std::promise<std::string> ended;
    int ends = 0;
    std::string log;  // what the log holds when the process would end
    {
      const RunWatchdog watchdog(steps, std::chrono::milliseconds(1), [&] {
        ++ends;
        ended.set_value(out.str());
      });
      log = ended.get_future().get();
    }
    EXPECT_EQ(ends, 1) << c.why;
    EXPECT_EQ(Count(log, "[MISS]"), c.missing) << c.why << "\n" << log;
    EXPECT_EQ(Count(log, "steps seen"), 1) << c.why << "\n" << log;
    EXPECT_NE(log.find(c.verdict), std::string::npos) << c.why << "\n" << log;
    const size_t note = log.find("the watchdog ends the process");
    ASSERT_NE(note, std::string::npos) << c.why << "\n" << log;
    const size_t verdict = log.find(c.verdict);
    // Its own summary follows its note; one the run printed comes before it.
    EXPECT_EQ(verdict > note, c.summary_by_watchdog) << c.why << "\n" << log;
    EXPECT_EQ(log.find("the summary above stands") != std::string::npos, !c.summary_by_watchdog)
        << c.why << "\n" << log;
    // A failed step: its line when it failed, and its line in the summary.
    EXPECT_EQ(Count(log, "[FAIL]"), 2 * c.failed) << c.why << "\n" << log;
  }
}

TEST(RunWatchdog, ARunThatEndsInTimeHearsNothingOfIt) {
  std::ostringstream out;
  StepBook steps(out);
  bool ended = false;
  {
    // Stopped long before its limit: the destructor must not wait for it either.
    const RunWatchdog watchdog(steps, std::chrono::hours(1), [&] { ended = true; });
    steps.Pass(Step::kSchemePage, "");
    steps.PrintSummary();
  }
  EXPECT_FALSE(ended);
  EXPECT_EQ(out.str().find("watchdog"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace real_cef_test
