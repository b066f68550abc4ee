/*
 * Checks QueryFunctionNameLess by sorting names through a std::set that uses it. The cases show
 * that it compares raw bytes as unsigned values, puts a prefix before any longer name, and treats
 * only identical names as equal.
 */
#include "morv_child/router_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

struct QueryNameOrder {
  bool operator()(const std::string& a, const std::string& b) const {
    return QueryFunctionNameLess(a, b);
  }
};

std::vector<std::string> Ordered(std::vector<std::string> names) {
  // The set keeps one key for names that compare equal, so the "one key per name" case collapses
  // {"cefQuery", "cefQuery"} into a single entry.
  std::set<std::string, QueryNameOrder> keys(names.begin(), names.end());
  return {keys.begin(), keys.end()};
}

TEST(QueryFunctionNameLess, OrdersLikeTheRouterMap) {
  struct {
    const char* why;
    std::vector<std::string> names;
    std::vector<std::string> expected;
  } cases[] = {
      {"shorter name first on a common prefix", {"b", "ab", "a"}, {"a", "ab", "b"}},
      {"bytes, not letters: capitals before lower case", {"query", "Query", "_q"},
       {"Query", "_q", "query"}},
      {"non-ASCII bytes compare unsigned, after every ASCII byte", {"\xC3\xA9q", "zq", "aq"},
       {"aq", "zq", "\xC3\xA9q"}},
      {"one key per name", {"cefQuery", "cefQuery"}, {"cefQuery"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ordered(c.names), c.expected) << c.why;
  }
}

TEST(QueryFunctionNameLess, IsAStrictOrder) {
  // A strict order must say false for equal names, or std::set would misbehave. The empty name
  // sorts before any non-empty name.
  EXPECT_FALSE(QueryFunctionNameLess("a", "a"));
  EXPECT_FALSE(QueryFunctionNameLess("", ""));
  EXPECT_TRUE(QueryFunctionNameLess("", "a"));
  EXPECT_FALSE(QueryFunctionNameLess("a", ""));
}

}  // namespace
