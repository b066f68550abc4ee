/*
 * Turns a WireMessage into a 12-byte header followed by the channel and payload bytes, and back
 * again; Describe gives a one-line text form for the run's output. In the header, byte 0 is the
 * version, byte 1 the kind, bytes 2–5 the request id, bytes 6–7 the channel length and bytes 8–11
 * the payload length, each little-endian. DecodeWire accepts only a buffer that is exactly one
 * such message.
 */
#include "morv_child/real_cef_test/test_wire.h"

namespace real_cef_test {

namespace {

constexpr size_t kHeaderSize = 12;
constexpr uint8_t kVersion = 1;
constexpr size_t kMaxChannel = 255;

// Writes the lowest byte first: 0x01020304 over 4 bytes appends 04 03 02 01, and with bytes = 2
// only the low two bytes are written.
void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t LittleEndianAt(const uint8_t* at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
  return value;
}

}  // namespace

std::vector<uint8_t> EncodeWire(const WireMessage& message) {
  std::vector<uint8_t> out;
  out.reserve(kHeaderSize + message.channel.size() + message.payload.size());
  out.push_back(kVersion);
  out.push_back(static_cast<uint8_t>(message.kind));
  PutLittleEndian(out, message.request_id, 4);
  PutLittleEndian(out, static_cast<uint32_t>(message.channel.size()), 2);
  PutLittleEndian(out, static_cast<uint32_t>(message.payload.size()), 4);
  out.insert(out.end(), message.channel.begin(), message.channel.end());
  out.insert(out.end(), message.payload.begin(), message.payload.end());
  return out;
}

std::optional<WireMessage> DecodeWire(const void* bytes, size_t size) {
  if (bytes == nullptr || size < kHeaderSize) return std::nullopt;
  const auto* at = static_cast<const uint8_t*>(bytes);
  // A kind byte above that of kError is refused, so the cast below only ever yields a named kind.
  if (at[0] != kVersion || at[1] > static_cast<uint8_t>(WireKind::kError)) return std::nullopt;
  const size_t channel_length = LittleEndianAt(at + 6, 2);
  const size_t payload_length = LittleEndianAt(at + 8, 4);
  // The checks are ordered so that nothing underflows: size is already at least 12, and the
  // payload difference is taken only once the channel fits. For example, 20 bytes with lengths 3
  // and 5 pass (20 - 12 - 3 = 5), but one extra trailing byte fails the exact equality.
  if (channel_length > kMaxChannel || size - kHeaderSize < channel_length ||
      size - kHeaderSize - channel_length != payload_length) {
    return std::nullopt;
  }
  WireMessage message;
  message.kind = static_cast<WireKind>(at[1]);
  message.request_id = LittleEndianAt(at + 2, 4);
  const char* text = reinterpret_cast<const char*>(at + kHeaderSize);
  message.channel.assign(text, channel_length);
  message.payload.assign(text + channel_length, payload_length);
  return message;
}

std::string Describe(const WireMessage& message) {
  static constexpr const char* kNames[] = {"binary", "text", "request", "reply", "error"};
  std::string text = kNames[static_cast<int>(message.kind)];
  // Binary and text show no id, and a binary payload is never printed because it need not be text.
  if (message.kind != WireKind::kBinary && message.kind != WireKind::kText) {
    text += " " + std::to_string(message.request_id);
  }
  text += " on \"" + message.channel + "\"";
  if (message.kind != WireKind::kBinary) text += ": \"" + message.payload + "\"";
  return text;
}

}  // namespace real_cef_test
