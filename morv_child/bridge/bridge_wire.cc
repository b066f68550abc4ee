#include "morv_child/bridge/bridge_wire.h"

#include <cstring>

#include "include/cef_shared_process_message_builder.h"

bool SendBridgeMessage(CefRefPtr<CefFrame> frame, uint8_t kind, uint32_t request_id,
                       std::string_view channel, const void* payload, size_t payload_length,
                       CefString& exception) {
  const uint64_t total = WireMessageSize(channel.size(), payload_length);
  if (total > kMaxMessageSize) {
    exception = kMessageTooLargeError;
    return false;
  }
  CefRefPtr<CefSharedProcessMessageBuilder> builder =
      CefSharedProcessMessageBuilder::Create("ZEL", static_cast<size_t>(total));
  if (!builder || !builder->IsValid() || !builder->Memory() || builder->Size() < total) {
    exception = kNoSharedMemoryError;
    return false;
  }
  uint8_t* payload_at = WriteWireHeader(static_cast<uint8_t*>(builder->Memory()), kind,
                                        request_id, channel,
                                        static_cast<uint32_t>(payload_length));
  if (payload && payload_length != 0) std::memcpy(payload_at, payload, payload_length);
  CefRefPtr<CefProcessMessage> message = builder->Build();
  if (frame && message) frame->SendProcessMessage(PID_BROWSER, message);
  return true;
}

std::optional<ArrivedMessage> DecodeBridgeMessage(CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<CefSharedMemoryRegion> region = message ? message->GetSharedMemoryRegion() : nullptr;
  if (!region || !region->IsValid()) return std::nullopt;
  std::optional<WireMessageView> view = DecodeWireMessage(region->Memory(), region->Size());
  if (!view) return std::nullopt;
  return ArrivedMessage{region, *view};
}
