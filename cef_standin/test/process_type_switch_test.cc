/*
 * Checks that the process type is read from the command line by Chromium's switch rules. A switch
 * starts with one or two dashes, or with a slash on Windows only, and switch names ignore case on
 * Windows. The last --type wins, and an empty value means no type. Neither the program argument
 * nor anything after "--" counts as a switch.
 */
#include "runtime/process_type_switch.h"

#include <gtest/gtest.h>

namespace cef_standin {
namespace {

TEST(ProcessTypeFromArgs, FollowsChromiumSwitchSyntax) {
  struct Case {
    const char* why;
    std::vector<std::string> args;
    bool windows;
    std::string expected;
  } const cases[] = {
      {"no switches", {"morv_child.exe"}, true, ""},
      {"renderer", {"morv_child.exe", "--type=renderer", "--lang=en"}, true, "renderer"},
      {"single dash", {"x", "-type=gpu-process"}, false, "gpu-process"},
      {"slash only on Windows", {"x", "/type=utility"}, true, "utility"},
      {"slash is an argument elsewhere", {"x", "/type=utility"}, false, ""},
      {"Windows switch names ignore case", {"x", "--TYPE=renderer"}, true, "renderer"},
      {"empty value names no type", {"x", "--type="}, true, ""},
      {"last one wins", {"x", "--type=a", "--type=b"}, false, "b"},
      {"after -- nothing is a switch", {"x", "--", "--type=renderer"}, false, ""},
      {"the program is never a switch", {"--type=renderer"}, false, ""},
      {"other switch with type in its name", {"x", "--types=renderer"}, false, ""},
  };
  for (const auto& c : cases) {
    // Each case is checked on its own, and c.why labels whichever one fails.
    EXPECT_EQ(ProcessTypeFromArgs(c.args, c.windows), c.expected) << c.why;
  }
}

}  // namespace
}  // namespace cef_standin
