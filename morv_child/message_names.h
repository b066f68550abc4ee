// The process messages that the host's browser process sends to a renderer, told apart
// by their exact name. Anything else belongs to the message routers.
#ifndef MORV_CHILD_MESSAGE_NAMES_H_
#define MORV_CHILD_MESSAGE_NAMES_H_

#include <string_view>

inline constexpr std::string_view kAddMessageRouterName = "AddMessageRouter";
inline constexpr std::string_view kRemoveMessageRouterName = "RemoveMessageRouter";
inline constexpr std::string_view kZelConfigName = "ZEL_CONFIG";
inline constexpr std::string_view kZelName = "ZEL";

enum class ChildMessage {
  kAddMessageRouter,
  kRemoveMessageRouter,
  kZelConfig,
  kZel,
  kForRouters,  // no name of ours: offered to the routers
};

// Whole-name, byte-for-byte, case-sensitive match (length included) of a UTF-8 name.
ChildMessage ClassifyChildMessage(std::string_view name);

#endif  // MORV_CHILD_MESSAGE_NAMES_H_
