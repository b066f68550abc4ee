// The page bridge's inbound messages as the renderer keeps them: one decoded "ZEL"
// message, and a channel's first-in-first-out queue of them.
#ifndef MORV_CHILD_BRIDGE_BRIDGE_MESSAGE_H_
#define MORV_CHILD_BRIDGE_BRIDGE_MESSAGE_H_

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

enum BridgeKind : uint8_t {
  kBinary = 0,
  kText = 1,
  kRequest = 2,
  kReply = 3,
  kError = 4,
};

struct BridgeMessage {
  uint8_t kind = kBinary;
  uint32_t request_id = 0;
  std::string channel;           // 0 to 255 bytes
  std::vector<uint8_t> payload;
};

struct ChannelQueue {
  std::deque<BridgeMessage> messages;  // the head is the one being delivered
  bool delivering = false;
};

#endif  // MORV_CHILD_BRIDGE_BRIDGE_MESSAGE_H_
