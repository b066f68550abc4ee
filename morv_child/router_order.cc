#include "morv_child/router_order.h"

#include <algorithm>

bool QueryFunctionNameLess(std::string_view a, std::string_view b) {
  // Unsigned bytes, so that a name with a non-ASCII character sorts after every ASCII
  // one whatever the signedness of char is.
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
      });
}
