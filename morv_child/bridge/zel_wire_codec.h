// The "ZEL" wire format of the page bridge: one message per shared-memory region, a
// 12-byte little-endian header, the channel name, then the payload.
//
//   offset 0   version          u8    always kWireVersion
//   offset 1   kind             u8    BridgeKind
//   offset 2   request_id       u32   unaligned
//   offset 6   channel_length   u16   at most kMaxChannelLength
//   offset 8   payload_length   u32
//   offset 12  channel bytes, then payload bytes; nothing else, no padding
//
// Plain bytes in, plain bytes out: no CEF or V8 types, standard library only, so a host's
// browser process can build and read the same messages with this header and its source.
// Everything is in the namespace zel_wire, so that the short names (kText, kError, ...)
// meet nothing of the host's own.
#ifndef MORV_CHILD_BRIDGE_ZEL_WIRE_CODEC_H_
#define MORV_CHILD_BRIDGE_ZEL_WIRE_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zel_wire {

enum BridgeKind : uint8_t {
  kBinary = 0,   // raw bytes
  kText = 1,     // UTF-8 text
  kRequest = 2,  // UTF-8 text; the answer carries the same request id
  kReply = 3,    // successful answer, UTF-8 text
  kError = 4,    // failed answer, UTF-8 error text
};

constexpr uint8_t kWireVersion = 1;
constexpr size_t kWireHeaderSize = 12;
constexpr size_t kMaxChannelLength = 255;
constexpr uint64_t kMaxMessageSize = 268435456;  // outbound total, header and channel included

// Total length of a message, computed in 64 bits so it cannot wrap (it saturates at the
// largest value instead).
uint64_t WireMessageSize(uint64_t channel_length, uint64_t payload_length);

// Whether an outbound message with these lengths may be built: the channel fits its limit
// and the total is at most kMaxMessageSize. Asked before any memory is requested.
bool WireMessageFits(uint64_t channel_length, uint64_t payload_length);

// Writes the 12-byte header and the channel bytes at `out`, which must have room for the
// whole message, and returns where the payload goes. No allocation. The channel must be
// at most kMaxChannelLength bytes (WireMessageFits).
uint8_t* WriteWireHeader(uint8_t* out, uint8_t kind, uint32_t request_id,
                         std::string_view channel, uint32_t payload_length);

// The whole message in a new vector, for hosts and tests. An empty vector when the
// message does not fit (WireMessageFits); a message is never shorter than its header.
// `payload` may be null when `payload_length` is 0.
std::vector<uint8_t> EncodeWireMessage(uint8_t kind, uint32_t request_id,
                                       std::string_view channel, const void* payload,
                                       size_t payload_length);

// An accepted message; channel and payload point into the caller's bytes, nothing copied.
struct WireMessageView {
  uint8_t kind;
  uint32_t request_id;
  std::string_view channel;  // 0 to 255 bytes, not checked for printable ASCII
  const uint8_t* payload;
  size_t payload_length;
};

// The arrival checks on a region's bytes, in order: at least 12 bytes, version 1, kind at
// most 4, channel length at most 255, and 12 + channel length + payload length equal to the
// region size exactly. std::nullopt means the message is dropped. The bytes are hostile:
// nothing is read outside [region, region + region_size).
std::optional<WireMessageView> DecodeWireMessage(const void* region, size_t region_size);

}  // namespace zel_wire

#endif  // MORV_CHILD_BRIDGE_ZEL_WIRE_CODEC_H_
