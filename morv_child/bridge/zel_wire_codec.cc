/*
 * Builds and checks ZEL messages as plain bytes. An outbound message is first sized with
 * WireMessageSize and approved by WireMessageFits. WriteWireHeader then lays down the header and
 * channel, and the payload is copied after them; EncodeWireMessage does all three into one vector.
 * DecodeWireMessage runs the arrival checks and returns a view whose channel and payload point
 * into the caller's region, so that region must outlive the view.
 */
#include "morv_child/bridge/zel_wire_codec.h"

#include <cstring>
#include <limits>

namespace zel_wire {
namespace {

// Byte by byte: the fields are unaligned and the format is little-endian on every host.
void PutLe16(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint16_t GetLe16(const uint8_t* in) {
  return static_cast<uint16_t>(in[0] | (in[1] << 8));
}

uint32_t GetLe32(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
         (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
}

}  // namespace

uint64_t WireMessageSize(uint64_t channel_length, uint64_t payload_length) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  // Saturating: if either addition would pass 2^64 - 1, the result is that maximum, which
  // WireMessageFits then rejects.
  if (channel_length > kMax - kWireHeaderSize) return kMax;
  const uint64_t head = kWireHeaderSize + channel_length;
  if (payload_length > kMax - head) return kMax;
  return head + payload_length;
}

bool WireMessageFits(uint64_t channel_length, uint64_t payload_length) {
  return channel_length <= kMaxChannelLength &&
         WireMessageSize(channel_length, payload_length) <= kMaxMessageSize;
}

uint8_t* WriteWireHeader(uint8_t* out, uint8_t kind, uint32_t request_id,
                         std::string_view channel, uint32_t payload_length) {
  out[0] = kWireVersion;
  out[1] = kind;
  PutLe32(out + 2, request_id);
  // The 16-bit cast keeps the length whole only because the channel is at most 255 bytes.
  PutLe16(out + 6, static_cast<uint16_t>(channel.size()));
  PutLe32(out + 8, payload_length);
  if (!channel.empty()) std::memcpy(out + kWireHeaderSize, channel.data(), channel.size());
  return out + kWireHeaderSize + channel.size();
}

std::vector<uint8_t> EncodeWireMessage(uint8_t kind, uint32_t request_id,
                                       std::string_view channel, const void* payload,
                                       size_t payload_length) {
  // Checked before allocating. For example, channel "ping" (4 bytes) and a 10-byte payload give 12
  // + 4 + 10 = 26 bytes.
  if (!WireMessageFits(channel.size(), payload_length)) return {};
  std::vector<uint8_t> message(
      static_cast<size_t>(WireMessageSize(channel.size(), payload_length)));
  // Both this cast and the size_t cast above are exact: a message that fits is at most 268435456
  // bytes, which is below 2^32.
  uint8_t* body = WriteWireHeader(message.data(), kind, request_id, channel,
                                  static_cast<uint32_t>(payload_length));
  if (payload_length != 0) std::memcpy(body, payload, payload_length);
  return message;
}

std::optional<WireMessageView> DecodeWireMessage(const void* region, size_t region_size) {
  if (region == nullptr || region_size < kWireHeaderSize) return std::nullopt;
  const uint8_t* bytes = static_cast<const uint8_t*>(region);
  if (bytes[0] != kWireVersion) return std::nullopt;
  // Kinds above kError (4) have no meaning in BridgeKind.
  if (bytes[1] > kError) return std::nullopt;
  const uint16_t channel_length = GetLe16(bytes + 6);
  if (channel_length > kMaxChannelLength) return std::nullopt;
  const uint32_t payload_length = GetLe32(bytes + 8);
  // In 64 bits: a crafted payload length must not wrap the sum back to the region size.
  if (WireMessageSize(channel_length, payload_length) != region_size) return std::nullopt;

  WireMessageView view;
  view.kind = bytes[1];
  view.request_id = GetLe32(bytes + 2);
  view.channel = std::string_view(reinterpret_cast<const char*>(bytes + kWireHeaderSize),
                                  channel_length);
  // The payload starts right after the channel, and the exact size check above makes its end the
  // region's end.
  view.payload = bytes + kWireHeaderSize + channel_length;
  view.payload_length = payload_length;
  return view;
}

}  // namespace zel_wire
