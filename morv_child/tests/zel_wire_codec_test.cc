/*
 * Checks the zel_wire codec against hand-written bytes. A message is a 12-byte header (version,
 * kind, little-endian 32-bit request id, 16-bit channel length, 32-bit payload length) followed by
 * the channel and then the payload. Each example is both encoded and decoded. Malformed regions
 * built with Header must be rejected. Size arithmetic must saturate instead of wrapping, and
 * over-large messages must be refused before any read or allocation.
 */
#include "morv_child/bridge/zel_wire_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace zel_wire;  // the codec under test, named throughout

using Bytes = std::vector<uint8_t>;

Bytes Concat(Bytes head, std::string_view tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// A header with free fields, for regions that no encoder would write.
Bytes Header(uint8_t version, uint8_t kind, uint32_t id, uint16_t channel_length,
             uint32_t payload_length) {
  // Each multi-byte field is split low byte first by shifting, which matches the little-endian
  // order in the example bytes.
  return {version,
          kind,
          static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
          static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 24),
          static_cast<uint8_t>(channel_length), static_cast<uint8_t>(channel_length >> 8),
          static_cast<uint8_t>(payload_length), static_cast<uint8_t>(payload_length >> 8),
          static_cast<uint8_t>(payload_length >> 16),
          static_cast<uint8_t>(payload_length >> 24)};
}

struct ExampleCase {
  const char* why;
  uint8_t kind;
  uint32_t request_id;
  std::string channel;
  std::string payload;
  Bytes wire;
};

// For example, "chat" with "hi" gives 12 + 4 + 2 = 18 bytes. The channel length 0x04 sits at
// offset 6 and the payload length 0x02 at offset 8. The kind bytes here show kText as 0x01,
// kRequest as 0x02, kReply as 0x03 and kError as 0x04.
std::vector<ExampleCase> Examples() {
  return {
      {"sendText on chat with hi", kText, 0, "chat", "hi",
       {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00,
        0x63, 0x68, 0x61, 0x74, 0x68, 0x69}},
      {"first request of an installation, db with q", kRequest, 1, "db", "q",
       {0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x64, 0x62, 0x71}},
      {"error answer to host request 7 on db without a handler", kError, 7, "db",
       "NO_HANDLER:db",
       Concat({0x01, 0x04, 0x07, 0x00, 0x00, 0x00, 0x02, 0x00, 0x0d, 0x00, 0x00, 0x00,
               0x64, 0x62},
              "NO_HANDLER:db")},
      {"one-byte channel and empty text: 13 bytes", kText, 0, "c", "",
       {0x01, 0x01, 0, 0, 0, 0, 0x01, 0x00, 0, 0, 0, 0, 'c'}},
      {"every byte of a large id and a 255-byte channel lands in place", kReply, 0xA1B2C3D4u,
       std::string(255, 'x'), "ok",
       Concat(Concat({0x01, 0x03, 0xD4, 0xC3, 0xB2, 0xA1, 0xFF, 0x00, 0x02, 0, 0, 0},
                     std::string(255, 'x')),
              "ok")},
  };
}

TEST(ZelWireCodec, EncodesExamplesByteForByte) {
  for (const ExampleCase& c : Examples()) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(EncodeWireMessage(c.kind, c.request_id, c.channel, c.payload.data(),
                                c.payload.size()),
              c.wire);
  }
}

TEST(ZelWireCodec, WriteWireHeaderWritesHeaderAndChannelAndPointsAtThePayload) {
  for (const ExampleCase& c : Examples()) {
    SCOPED_TRACE(c.why);
    // Filling with 0xEE lets the test see which bytes WriteWireHeader left alone.
    Bytes out(c.wire.size(), 0xEE);
    uint8_t* body = WriteWireHeader(out.data(), c.kind, c.request_id, c.channel,
                                    static_cast<uint32_t>(c.payload.size()));
    // The returned pointer must sit just past the header and channel, which is where the caller
    // writes the payload.
    ASSERT_EQ(body, out.data() + kWireHeaderSize + c.channel.size());
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + (body - out.data()), c.wire.begin()));
    // The payload's room is left alone.
    for (uint8_t* p = body; p != out.data() + out.size(); ++p) EXPECT_EQ(*p, 0xEE);
  }
}

TEST(ZelWireCodec, DecodesExamples) {
  for (const ExampleCase& c : Examples()) {
    SCOPED_TRACE(c.why);
    // Decoding returns an empty optional on rejection, and otherwise a view whose channel and
    // payload point into c.wire.
    const auto view = DecodeWireMessage(c.wire.data(), c.wire.size());
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->kind, c.kind);
    EXPECT_EQ(view->request_id, c.request_id);
    EXPECT_EQ(view->channel, c.channel);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view->payload), view->payload_length),
              c.payload);
    // Views into the caller's bytes, nothing copied.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(view->channel.data()),
              c.wire.data() + kWireHeaderSize);
    EXPECT_EQ(view->payload, c.wire.data() + kWireHeaderSize + c.channel.size());
  }
}

struct ArrivalCase {
  const char* why;
  Bytes region;
  bool accepted;
};

std::vector<ArrivalCase> ArrivalCases() {
  // This makes 12 + 4 + 2 = 18 bytes. one_short and one_long below differ from it by a single
  // byte, to show that the region size must match the lengths exactly.
  const Bytes text_hi = Concat(Header(1, kText, 0, 4, 2), "chatHI");
  const Bytes one_short(text_hi.begin(), text_hi.end() - 1);
  Bytes one_long = text_hi;
  one_long.push_back(0);
  return {
      {"a well-formed message", text_hi, true},
      {"11 bytes cannot hold the header", Bytes(11, 0), false},
      {"header alone, empty channel and empty payload", Header(1, kBinary, 0, 0, 0), true},
      {"version 2", Concat(Header(2, kText, 0, 4, 2), "chatHI"), false},
      {"version 0", Concat(Header(0, kText, 0, 4, 2), "chatHI"), false},
      {"kind 4 is the last kind", Concat(Header(1, kError, 9, 4, 2), "chatHI"), true},
      {"kind 5", Concat(Header(1, 5, 0, 4, 2), "chatHI"), false},
      {"kind 255", Concat(Header(1, 255, 0, 4, 2), "chatHI"), false},
      {"channel length 255 is the limit",
       Concat(Header(1, kText, 0, 255, 0), std::string(255, 'c')), true},
      {"channel length 256 even when the lengths add up",
       Concat(Header(1, kText, 0, 256, 0), std::string(256, 'c')), false},
      {"region one byte larger than the lengths say", one_long, false},
      {"region one byte smaller than the lengths say", one_short, false},
      // 12 + 255 + 0xFFFFFF0D is 24 in 32 bits.
      {"payload length that wraps a 32-bit sum to the region size",
       Concat(Header(1, kBinary, 0, 255, 0xFFFFFF0Du), "ABCDEFGHIJKL"), false},
      {"largest payload length on a small region",
       Concat(Header(1, kBinary, 0, 0, 0xFFFFFFFFu), "x"), false},
      {"channel bytes outside printable ASCII are not examined",
       Concat(Header(1, kText, 0, 3, 0), std::string("\x00\x09\xff", 3)), true},
      {"request id of a text message is not examined",
       Concat(Header(1, kText, 0xFFFFFFFFu, 1, 0), "c"), true},
  };
}

TEST(ZelWireCodec, ArrivalChecks) {
  for (const ArrivalCase& c : ArrivalCases()) {
    SCOPED_TRACE(c.why);
    // Copied to the heap at its exact size, so a read past the end is caught by ASan.
    std::vector<uint8_t> region(c.region);
    const auto view = DecodeWireMessage(region.data(), region.size());
    EXPECT_EQ(view.has_value(), c.accepted);
    if (view) {
      // An accepted region is exactly the header plus the channel plus the payload, with no
      // trailing bytes allowed.
      EXPECT_EQ(kWireHeaderSize + view->channel.size() + view->payload_length, region.size());
    }
  }
}

TEST(ZelWireCodec, DecodesARegionAtAnOddAddress) {
  // The request id starts at offset 2: reading it must not assume alignment.
  const Bytes message = EncodeWireMessage(kReply, 0x01020304u, "db", "ok", 2);
  // Shifting the copy by one byte puts the message at an odd address, so the 32-bit id at offset 2
  // is unaligned.
  std::vector<uint8_t> storage(message.size() + 1);
  std::memcpy(storage.data() + 1, message.data(), message.size());
  const auto view = DecodeWireMessage(storage.data() + 1, message.size());
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->request_id, 0x01020304u);
  EXPECT_EQ(view->channel, "db");
}

TEST(ZelWireCodec, NullRegionIsDropped) {
  EXPECT_FALSE(DecodeWireMessage(nullptr, 0).has_value());
  // A null region is rejected even when it claims 12 bytes, so the decoder never reads through it.
  EXPECT_FALSE(DecodeWireMessage(nullptr, 12).has_value());
}

TEST(ZelWireCodec, SizeIsComputedWithoutWrapping) {
  // Computed in 64 bits, 12 + 255 + 0xFFFFFF0D is 4294967320. The decoder must compare this value,
  // not the wrapped one, against the region size.
  EXPECT_EQ(WireMessageSize(255, 0xFFFFFF0Du), uint64_t{4294967320});  // not 24
  // Sums past UINT64_MAX clamp to it. (UINT64_MAX - 12) + 12 is exactly UINT64_MAX, and
  // (UINT64_MAX - 13) + 12 is UINT64_MAX - 1, unclamped.
  EXPECT_EQ(WireMessageSize(0, UINT64_MAX), UINT64_MAX);
  EXPECT_EQ(WireMessageSize(UINT64_MAX - 11, 0), UINT64_MAX);
  EXPECT_EQ(WireMessageSize(UINT64_MAX - 12, 0), UINT64_MAX);
  EXPECT_EQ(WireMessageSize(UINT64_MAX - 13, 0), UINT64_MAX - 1);
}

// The limit covers header, channel and payload together. 12 + 4 + (kMaxMessageSize - 16) equals
// the limit exactly, while 12 + 255 + (kMaxMessageSize - 266) is one byte over.
TEST(ZelWireCodec, LimitIsOnTheTotalWithHeaderAndChannel) {
  struct {
    const char* why;
    uint64_t channel_length;
    uint64_t payload_length;
    bool fits;
  } cases[] = {
      {"exactly the limit", 4, kMaxMessageSize - 12 - 4, true},
      {"one byte over the limit", 4, kMaxMessageSize - 12 - 4 + 1, false},
      {"the channel counts", 255, kMaxMessageSize - 12 - 254, false},
      {"channel of 256 bytes never fits", 256, 0, false},
      {"a payload that would wrap", 1, UINT64_MAX, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(WireMessageFits(c.channel_length, c.payload_length), c.fits);
  }
}

TEST(ZelWireCodec, TooLargeIsRefusedBeforeAnythingIsAllocatedOrRead) {
  // The payload pointer covers one byte: reading or allocating before the size test
  // would fail under ASan or throw std::bad_alloc.
  const uint8_t one = 0;
  // 12 + 1 + (kMaxMessageSize - 12) is one byte over the limit, so the encoder returns an empty
  // vector without touching the one-byte payload.
  EXPECT_TRUE(EncodeWireMessage(kBinary, 0, "c", &one, kMaxMessageSize - 12).empty());
  EXPECT_TRUE(EncodeWireMessage(kBinary, 0, "c", &one, SIZE_MAX).empty());
  EXPECT_TRUE(EncodeWireMessage(kText, 0, std::string(256, 'c'), &one, 0).empty());
}

TEST(ZelWireCodec, EmptyPayloadMayHaveNoPointer) {
  // A zero-length payload is never read, so nullptr is accepted. The result is a 13-byte message
  // whose kind byte 0x00 is kBinary.
  EXPECT_EQ(EncodeWireMessage(kBinary, 0, "c", nullptr, 0),
            (Bytes{0x01, 0x00, 0, 0, 0, 0, 0x01, 0x00, 0, 0, 0, 0, 'c'}));
}

}  // namespace
