/*
 * Builds outgoing "ZEL" process messages directly in shared memory and checks arriving ones. Both
 * send functions go through BuildAndSend: it sizes the whole message, refuses it over the limit,
 * asks for a builder of that size, writes the header, and lets a callback fill the payload before
 * building and sending to the browser process. Decoding pairs the accepted view with its region,
 * so the view's pointers stay mapped.
 */
#include "morv_child/bridge/bridge_wire.h"

#include <cstring>

#include "include/cef_shared_process_message_builder.h"
#include "morv_child/bridge/utf16_to_utf8.h"

namespace {

// The size limit first, then the builder and the header; `write_payload(at)` fills the
// payload_length bytes after the header.
template <typename WritePayload>
bool BuildAndSend(CefRefPtr<CefFrame> frame, uint8_t kind, uint32_t request_id,
                  std::string_view channel, uint64_t payload_length,
                  const WritePayload& write_payload, CefString& exception) {
  const uint64_t total = zel_wire::WireMessageSize(channel.size(), payload_length);
  if (total > zel_wire::kMaxMessageSize) {
    exception = kMessageTooLargeError;
    return false;
  }
  CefRefPtr<CefSharedProcessMessageBuilder> builder =
      CefSharedProcessMessageBuilder::Create("ZEL", static_cast<size_t>(total));
  // A builder smaller than asked for would let the header and payload writes run past its memory,
  // so that counts as a failure too.
  if (!builder || !builder->IsValid() || !builder->Memory() || builder->Size() < total) {
    exception = kNoSharedMemoryError;
    return false;
  }
  uint8_t* payload_at = zel_wire::WriteWireHeader(static_cast<uint8_t*>(builder->Memory()), kind,
                                        request_id, channel,
                                        static_cast<uint32_t>(payload_length));
  // An empty payload skips the writer, so a null payload of length 0 never reaches memcpy.
  if (payload_length != 0) write_payload(payload_at);
  CefRefPtr<CefProcessMessage> message = builder->Build();
  if (frame && message) frame->SendProcessMessage(PID_BROWSER, message);
  return true;
}

}  // namespace

bool SendBridgeMessage(CefRefPtr<CefFrame> frame, uint8_t kind, uint32_t request_id,
                       std::string_view channel, const void* payload, size_t payload_length,
                       CefString& exception) {
  return BuildAndSend(
      frame, kind, request_id, channel, payload_length,
      [payload, payload_length](uint8_t* at) {
        if (payload) std::memcpy(at, payload, payload_length);
      },
      exception);
}

bool SendBridgeText(CefRefPtr<CefFrame> frame, uint8_t kind, uint32_t request_id,
                    std::string_view channel, const CefString& text, CefString& exception) {
  static_assert(sizeof(CefString::char_type) == sizeof(char16_t), "CefString holds UTF-16");
  const auto* units = reinterpret_cast<const char16_t*>(text.c_str());
  const size_t length = text.length();
  // The UTF-8 length is measured first so the limit and the builder's size match what
  // WriteUtf16AsUtf8 writes later: "é" is one UTF-16 unit but two UTF-8 bytes, so its payload
  // length is 2.
  return BuildAndSend(
      frame, kind, request_id, channel, Utf8LengthOfUtf16(units, length),
      [units, length](uint8_t* at) { WriteUtf16AsUtf8(units, length, at); }, exception);
}

std::optional<ArrivedMessage> DecodeBridgeMessage(CefRefPtr<CefProcessMessage> message) {
  // A null message, a missing region or an invalid one yields std::nullopt, the same as a failed
  // decode.
  CefRefPtr<CefSharedMemoryRegion> region = message ? message->GetSharedMemoryRegion() : nullptr;
  if (!region || !region->IsValid()) return std::nullopt;
  std::optional<zel_wire::WireMessageView> view =
      zel_wire::DecodeWireMessage(region->Memory(), region->Size());
  if (!view) return std::nullopt;
  return ArrivedMessage{region, *view};
}
