// The C++ side of the Java library's cross-check: the renderer's codec and text conversions
// behind a file-based command line, driven by the Java test WireCrossCheckTest.
//
//   zel_wire_crosscheck encode <blueprints> <out>   encodes each blueprint with the C++ codec
//   zel_wire_crosscheck decode <regions> <out>      makes the arrival checks on each region
//
// All integers little-endian. A blueprint: u8 payload form (0 bytes, 1 UTF-16 units), u8 kind,
// u32 request id, u16 channel length, the channel, u32 payload count, then that many bytes or
// UTF-16 units (a text, converted to UTF-8 as the renderer converts the page's texts).
// Encoded messages and regions: u32 length, then the bytes; the length 0xFFFFFFFF stands for
// a message without a region. A decode result: u8 accepted, u8 reason (0 when accepted, else
// the first failing check, 1 to 6: no region, then the arrival checks in order), and for an
// accepted region u8 kind, u32 id, u16 channel length, the channel, u32 payload length, the
// payload, then u32 count and the UTF-16 units of the payload read as UTF-8 the way CEF gives
// a text to the page.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "morv_child/bridge/utf16_to_utf8.h"
#include "morv_child/bridge/zel_wire_codec.h"
#include "runtime/utf_convert.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kNoRegion = 0xFFFFFFFFu;

class Reader {
 public:
  explicit Reader(const Bytes& bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ == bytes_.size(); }
  uint8_t U8() { return Take(1)[0]; }
  uint16_t U16() {
    const uint8_t* p = Take(2);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
  uint32_t U32() {
    const uint8_t* p = Take(4);
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
  Bytes Run(size_t length) {
    const uint8_t* p = Take(length);
    return Bytes(p, p + length);
  }

 private:
  const uint8_t* Take(size_t length) {
    if (bytes_.size() - at_ < length) throw std::runtime_error("truncated input file");
    const uint8_t* p = bytes_.data() + at_;
    at_ += length;
    return p;
  }
  const Bytes& bytes_;
  size_t at_ = 0;
};

void PutU8(Bytes& out, uint8_t v) { out.push_back(v); }
void PutU16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutRun(Bytes& out, const void* data, size_t length) {
  const auto* p = static_cast<const uint8_t*>(data);
  out.insert(out.end(), p, p + length);
}

Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const char* path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error(std::string("cannot write ") + path);
}

Bytes Encode(const Bytes& blueprints) {
  Reader in(blueprints);
  Bytes out;
  while (!in.AtEnd()) {
    const uint8_t form = in.U8();
    const uint8_t kind = in.U8();
    const uint32_t id = in.U32();
    const Bytes channel_bytes = in.Run(in.U16());
    const std::string channel(channel_bytes.begin(), channel_bytes.end());
    const uint32_t count = in.U32();
    Bytes payload;
    if (form == 0) {
      payload = in.Run(count);
    } else {
      std::u16string text;
      for (uint32_t i = 0; i < count; ++i) text.push_back(static_cast<char16_t>(in.U16()));
      payload.resize(static_cast<size_t>(Utf8LengthOfUtf16(text.data(), text.size())));
      WriteUtf16AsUtf8(text.data(), text.size(), payload.data());
    }
    const Bytes message = zel_wire::EncodeWireMessage(kind, id, channel, payload.data(), payload.size());
    PutU32(out, static_cast<uint32_t>(message.size()));
    PutRun(out, message.data(), message.size());
  }
  return out;
}

// The arrival checks in their documented order, read off the bytes: which one fails first.
// zel_wire::DecodeWireMessage answers only yes or no; the two must agree on that.
uint8_t FirstFailingCheck(const uint8_t* region, size_t size) {
  if (region == nullptr) return 1;
  if (size < zel_wire::kWireHeaderSize) return 2;
  if (region[0] != zel_wire::kWireVersion) return 3;
  if (region[1] > zel_wire::kError) return 4;
  const size_t channel_length = static_cast<size_t>(region[6] | (region[7] << 8));
  if (channel_length > zel_wire::kMaxChannelLength) return 5;
  const uint64_t payload_length = static_cast<uint64_t>(region[8]) |
                                  (static_cast<uint64_t>(region[9]) << 8) |
                                  (static_cast<uint64_t>(region[10]) << 16) |
                                  (static_cast<uint64_t>(region[11]) << 24);
  if (zel_wire::kWireHeaderSize + channel_length + payload_length != size) return 6;
  return 0;
}

Bytes Decode(const Bytes& regions) {
  Reader in(regions);
  Bytes out;
  while (!in.AtEnd()) {
    const uint32_t length = in.U32();
    const bool no_region = length == kNoRegion;
    const Bytes region = no_region ? Bytes() : in.Run(length);
    const uint8_t* data = no_region ? nullptr : region.data();
    // An empty region still has an address, as shared memory of size 0 would.
    static const uint8_t kEmpty = 0;
    if (!no_region && region.empty()) data = &kEmpty;
    const std::optional<zel_wire::WireMessageView> view = zel_wire::DecodeWireMessage(data, region.size());
    const uint8_t reason = FirstFailingCheck(data, region.size());
    if ((reason == 0) != view.has_value()) {
      std::fprintf(stderr, "the codec and the checks' order disagree on a region of %zu bytes\n",
                   region.size());
      std::exit(3);
    }
    PutU8(out, view ? 1 : 0);
    PutU8(out, reason);
    if (!view) continue;
    PutU8(out, view->kind);
    PutU32(out, view->request_id);
    PutU16(out, static_cast<uint16_t>(view->channel.size()));
    PutRun(out, view->channel.data(), view->channel.size());
    PutU32(out, static_cast<uint32_t>(view->payload_length));
    PutRun(out, view->payload, view->payload_length);
    std::u16string text;
    cef_standin::Utf8ToUtf16(reinterpret_cast<const char*>(view->payload), view->payload_length,
                             &text);
    PutU32(out, static_cast<uint32_t>(text.size()));
    for (const char16_t unit : text) PutU16(out, static_cast<uint16_t>(unit));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: zel_wire_crosscheck encode|decode <in> <out>\n");
    return 2;
  }
  try {
    const std::string command = argv[1];
    const Bytes input = ReadFile(argv[2]);
    if (command == "encode") {
      WriteFile(argv[3], Encode(input));
    } else if (command == "decode") {
      WriteFile(argv[3], Decode(input));
    } else {
      std::fprintf(stderr, "unknown command %s\n", argv[1]);
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zel_wire_crosscheck: %s\n", e.what());
    return 1;
  }
  return 0;
}
