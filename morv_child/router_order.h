// The order of the message routers: by the UTF-8 bytes of the query-function name,
// compared as unsigned bytes, a shorter name first on a common prefix. The cancel-function
// name takes no part, so one query-function name has at most one router.
#ifndef MORV_CHILD_ROUTER_ORDER_H_
#define MORV_CHILD_ROUTER_ORDER_H_

#include <string_view>

bool QueryFunctionNameLess(std::string_view a, std::string_view b);

#endif  // MORV_CHILD_ROUTER_ORDER_H_
