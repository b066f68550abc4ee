// Feeds arbitrary regions to the arrival checks. An accepted region must be exactly what
// the plain reading of the header says (version 1, kind 0 to 4, channel of at most 255
// bytes, 12 + channel + payload equal to the size, summed without wrapping), its views
// must lie inside the region, and re-encoding its fields must give back the same bytes.
// A refused region must fail one of those rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "morv_child/bridge/zel_wire_codec.h"

namespace {

bool PlainReadingAccepts(const uint8_t* data, std::size_t size) {
  if (size < 12) return false;
  const uint64_t channel_length = data[6] | (data[7] << 8);
  const uint64_t payload_length = uint64_t{data[8]} | (uint64_t{data[9]} << 8) |
                                  (uint64_t{data[10]} << 16) | (uint64_t{data[11]} << 24);
  return data[0] == 1 && data[1] <= 4 && channel_length <= 255 &&
         12 + channel_length + payload_length == size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // A heap copy of the exact size, so ASan sees any read past the region.
  const std::vector<uint8_t> region(data, data + size);
  const auto view = zel_wire::DecodeWireMessage(region.data(), region.size());
  if (view.has_value() != PlainReadingAccepts(region.data(), region.size())) std::abort();
  if (!view) return 0;

  const uint8_t* begin = region.data();
  const uint8_t* end = begin + region.size();
  const auto* channel = reinterpret_cast<const uint8_t*>(view->channel.data());
  if (channel != begin + zel_wire::kWireHeaderSize) std::abort();
  if (view->payload != channel + view->channel.size()) std::abort();
  if (view->payload + view->payload_length != end) std::abort();

  const std::vector<uint8_t> again = zel_wire::EncodeWireMessage(
      view->kind, view->request_id, view->channel, view->payload, view->payload_length);
  if (again != region) std::abort();
  return 0;
}
