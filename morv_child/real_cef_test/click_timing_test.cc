// When the end-to-end run clicks into a page: after the page painted since it was shown,
// once more if no popup was asked for, never a third time.
#include "morv_child/real_cef_test/click_timing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace real_cef_test {
namespace {

// Events in a row, one letter each: s shown, p painted, w want a click, r retry due,
// a popup asked for, f forget. The answer is the string of events that said "click now".
std::string Clicks(const std::string& events) {
  ClickTiming timing;
  std::string clicked;
  for (const char event : events) {
    bool now = false;
    switch (event) {
      case 's': timing.OnShown(); break;
      case 'p': now = timing.OnPainted(); break;
      case 'w': now = timing.Want(); break;
      case 'r': now = timing.OnRetryDue(); break;
      case 'a': timing.OnPopupAsked(); break;
      case 'f': timing.Forget(); break;
    }
    if (now) clicked += event;
  }
  return clicked;
}

struct Case {
  const char* why;
  const char* events;
  const char* clicks;
};

TEST(ClickTiming, ClicksOnlyIntoAPaintedPageAndOnceMoreAtMost) {
  const Case cases[] = {
      {"a page painted since it was shown is clicked at once", "spw", "w"},
      {"a page not painted yet is clicked at its first paint", "swpp", "p"},
      {"a paint of the page before it was shown does not count", "pswp", "p"},
      {"nothing is clicked that is not wanted", "spp", ""},
      {"no popup within the wait: clicked once more", "spwr", "wr"},
      {"never a third time", "spwrr", "wr"},
      {"a popup was asked for: no second click", "spwar", "w"},
      {"no retry before the first click went out", "swrp", "p"},
      {"a forgotten click is not sent at the next paint", "swfp", ""},
      {"a forgotten click is not sent again", "spwfr", "w"},
      {"wanted again later: the count starts over", "spwarwr", "wwr"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Clicks(c.events), c.clicks) << c.why << " (" << c.events << ")";
  }
}

}  // namespace
}  // namespace real_cef_test
