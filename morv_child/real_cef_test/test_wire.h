// The "ZEL" wire format as the test's browser process writes and reads it. Written here on
// its own, from the format's description, so that the run checks the renderer against the
// format rather than against the renderer's own codec.
#ifndef MORV_CHILD_REAL_CEF_TEST_TEST_WIRE_H_
#define MORV_CHILD_REAL_CEF_TEST_TEST_WIRE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace real_cef_test {

enum class WireKind : uint8_t { kBinary = 0, kText = 1, kRequest = 2, kReply = 3, kError = 4 };

// One bridge message; the payload's bytes as they are (UTF-8 for every kind but binary).
struct WireMessage {
  WireKind kind = WireKind::kText;
  uint32_t request_id = 0;
  std::string channel;
  std::string payload;
};

// Version 1, the kind, the request id, the channel and payload lengths, all little-endian;
// then the channel and the payload.
std::vector<uint8_t> EncodeWire(const WireMessage& message);

// std::nullopt unless the bytes are exactly one well-formed message.
std::optional<WireMessage> DecodeWire(const void* bytes, size_t size);

// "text", "request 3" and so on, for the run's lines.
std::string Describe(const WireMessage& message);

}  // namespace real_cef_test

#endif  // MORV_CHILD_REAL_CEF_TEST_TEST_WIRE_H_
