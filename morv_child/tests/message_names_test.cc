#include "morv_child/message_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ClassifyChildMessage, ExactNamesOnly) {
  struct {
    const char* why;
    std::string name;
    ChildMessage expected;
  } cases[] = {
      {"add", "AddMessageRouter", ChildMessage::kAddMessageRouter},
      {"remove", "RemoveMessageRouter", ChildMessage::kRemoveMessageRouter},
      {"allowlist", "ZEL_CONFIG", ChildMessage::kZelConfig},
      {"bridge", "ZEL", ChildMessage::kZel},
      {"letter case differs", "addMessageRouter", ChildMessage::kForRouters},
      {"letter case differs", "zel", ChildMessage::kForRouters},
      {"trailing space", "ZEL ", ChildMessage::kForRouters},
      {"trailing NUL counts as a byte", std::string("ZEL\0", 4), ChildMessage::kForRouters},
      {"prefix of a name", "ZEL_CONF", ChildMessage::kForRouters},
      {"longer name with a known prefix", "ZEL_CONFIGX", ChildMessage::kForRouters},
      {"empty name", "", ChildMessage::kForRouters},
      {"a router's own message", "cefQueryMsg", ChildMessage::kForRouters},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyChildMessage(c.name), c.expected) << c.why << ": \"" << c.name << "\"";
  }
}

}  // namespace
