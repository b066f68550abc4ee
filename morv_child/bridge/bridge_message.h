// The page bridge's inbound messages as the renderer keeps them: one queued "ZEL"
// message, and a channel's first-in-first-out queue of them.
#ifndef MORV_CHILD_BRIDGE_BRIDGE_MESSAGE_H_
#define MORV_CHILD_BRIDGE_BRIDGE_MESSAGE_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "morv_child/bridge/zel_wire_codec.h"

// A queued message owns copies of its channel and payload. `token` names this one
// message for the life of the process: the host's request id may repeat, the token never
// does, so a late promise settle can tell whether its message is still the one waiting.
struct BridgeMessage {
  uint8_t kind = zel_wire::kBinary;
  uint32_t request_id = 0;
  std::string channel;  // 0 to 255 bytes
  std::vector<uint8_t> payload;
  uint64_t token = 0;
};

// Messages are shared so that a delivery can keep its own message alive while page code
// it runs empties or replaces the queue.
struct ChannelQueue {
  std::deque<std::shared_ptr<const BridgeMessage>> messages;  // the head is being delivered
  bool delivering = false;
};

#endif  // MORV_CHILD_BRIDGE_BRIDGE_MESSAGE_H_
