/*
 * Maps a process message name to its kind by exact comparison; any other name falls through to the
 * message routers.
 */
#include "morv_child/message_names.h"

ChildMessage ClassifyChildMessage(std::string_view name) {
  if (name == kAddMessageRouterName) return ChildMessage::kAddMessageRouter;
  if (name == kRemoveMessageRouterName) return ChildMessage::kRemoveMessageRouter;
  if (name == kZelConfigName) return ChildMessage::kZelConfig;
  if (name == kZelName) return ChildMessage::kZel;
  return ChildMessage::kForRouters;
}
