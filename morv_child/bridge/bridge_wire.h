// "ZEL" process messages in shared memory: building and sending one, and checking one
// that arrives.
#ifndef MORV_CHILD_BRIDGE_BRIDGE_WIRE_H_
#define MORV_CHILD_BRIDGE_BRIDGE_WIRE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "include/cef_frame.h"
#include "include/cef_process_message.h"
#include "morv_child/bridge/zel_wire_codec.h"

inline constexpr char kMessageTooLargeError[] = "ZelBridge: message too large";
inline constexpr char kNoSharedMemoryError[] = "ZelBridge: failed to create SHM builder";

// Header, channel and payload go straight into the builder's memory; the size limit is
// tested before any memory is asked for. False, with `exception` set, when nothing was sent.
bool SendBridgeMessage(CefRefPtr<CefFrame> frame, uint8_t kind, uint32_t request_id,
                       std::string_view channel, const void* payload, size_t payload_length,
                       CefString& exception);

// The same for a text payload: `text` (UTF-16) is measured, the limit tested, and then it
// is encoded as UTF-8 straight into the builder's memory, with CEF's bytes for unpaired
// surrogates. This makes no copy of its own; a page's text reaches it already copied by
// CEF, twice (the argument's UTF-16 copy, and GetStringValue's).
bool SendBridgeText(CefRefPtr<CefFrame> frame, uint8_t kind, uint32_t request_id,
                    std::string_view channel, const CefString& text, CefString& exception);

// An accepted arriving message: its fields point into `region`, which this keeps mapped.
struct ArrivedMessage {
  CefRefPtr<CefSharedMemoryRegion> region;
  zel_wire::WireMessageView view;
};

// The arrival checks; std::nullopt means the message is dropped.
std::optional<ArrivedMessage> DecodeBridgeMessage(CefRefPtr<CefProcessMessage> message);

#endif  // MORV_CHILD_BRIDGE_BRIDGE_WIRE_H_
