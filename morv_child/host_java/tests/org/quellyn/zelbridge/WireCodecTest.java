package org.quellyn.zelbridge;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;
import static org.quellyn.zelbridge.Wire.ascii;
import static org.quellyn.zelbridge.Wire.concat;
import static org.quellyn.zelbridge.Wire.header;
import static org.quellyn.zelbridge.Wire.hex;

import java.nio.BufferOverflowException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.ReadOnlyBufferException;
import java.util.Arrays;
import java.util.List;
import java.util.Random;
import java.util.function.Supplier;
import org.junit.jupiter.api.Test;
import org.quellyn.zelbridge.MalformedMessageException.Reason;

class WireCodecTest {
  private record Example(String why, Supplier<OutboundMessage> build, BridgeKind kind, int id,
      String channel, String payload, byte[] wire) {}

  private static final List<Example> EXAMPLES = List.of(
      new Example("sendText on chat with hi (the docs' example)",
          () -> OutboundMessage.text("chat", "hi"), BridgeKind.TEXT, 0, "chat", "hi",
          hex("01 01 00000000 0400 02000000 63686174 6869")),
      new Example("the first request of an installation, db with q (the docs' example)",
          () -> OutboundMessage.request(1, "db", "q"), BridgeKind.REQUEST, 1, "db", "q",
          hex("01 02 01000000 0200 01000000 6462 71")),
      new Example("the error answer to host request 7 on db without a handler (the docs' example)",
          () -> OutboundMessage.error(7, "db", "NO_HANDLER:db"), BridgeKind.ERROR, 7, "db",
          "NO_HANDLER:db", concat(hex("01 04 07000000 0200 0d000000 6462"), ascii("NO_HANDLER:db"))),
      new Example("one-byte channel and empty text: 13 bytes",
          () -> OutboundMessage.text("c", ""), BridgeKind.TEXT, 0, "c", "",
          hex("01 01 00000000 0100 00000000 63")),
      new Example("every byte of a large id and a 255-byte channel in place",
          () -> OutboundMessage.reply(0xA1B2C3D4, "x".repeat(255), "ok"), BridgeKind.REPLY,
          0xA1B2C3D4, "x".repeat(255), "ok",
          concat(hex("01 03 D4C3B2A1 FF00 02000000"), ascii("x".repeat(255)), ascii("ok"))),
      new Example("a reply in real UTF-8, with an unpaired surrogate as U+FFFD",
          () -> OutboundMessage.reply(3, "r", "\u00e9\uD83D\uDE00\uD800"), BridgeKind.REPLY, 3,
          "r", "\u00e9\uD83D\uDE00\uFFFD",
          hex("01 03 03000000 0100 09000000 72 C3A9 F09F9880 EFBFBD")),
      new Example("binary bytes as they are", () -> OutboundMessage.binary("b", new byte[] {0, 127, -1}),
          BridgeKind.BINARY, 0, "b", null, hex("01 00 00000000 0100 03000000 62 007FFF")));

  @Test
  void encodesTheExamplesByteForByteIntoArraysAndBuffers() {
    for (Example example : EXAMPLES) {
      final OutboundMessage message = example.build().get();
      assertArrayEquals(example.wire(), message.toByteArray(), example.why());
      assertEquals(example.wire().length, message.size(), example.why());
      // Into a direct buffer at a position, as into shared memory: nothing around it touched.
      final ByteBuffer region = ByteBuffer.allocateDirect(message.size() + 10);
      for (int i = 0; i < region.capacity(); i++) region.put(i, (byte) 0xEE);
      region.position(5);
      message.writeTo(region);
      assertEquals(5 + message.size(), region.position(), example.why());
      final byte[] written = new byte[message.size()];
      region.get(5, written);
      assertArrayEquals(example.wire(), written, example.why());
      for (int i : new int[] {0, 4, 5 + message.size(), region.capacity() - 1}) {
        assertEquals((byte) 0xEE, region.get(i), example.why() + ": byte " + i + " untouched");
      }
    }
  }

  @Test
  void decodesTheExamples() throws Exception {
    for (Example example : EXAMPLES) {
      final InboundMessage message = ZelWire.decode(example.wire());
      assertEquals(example.kind(), message.kind(), example.why());
      assertEquals(example.id(), message.requestId(), example.why());
      assertEquals(example.channel(), message.channel(), example.why());
      if (example.payload() != null) assertEquals(example.payload(), message.payloadText(), example.why());
      assertEquals(example.wire().length, message.size(), example.why());
    }
  }

  @Test
  void thePayloadIsAViewIntoTheRegionNotACopy() throws Exception {
    final byte[] wire = OutboundMessage.binary("b", new byte[] {1, 2, 3}).toByteArray();
    final ByteBuffer region = ByteBuffer.allocateDirect(wire.length).put(wire).flip();
    final InboundMessage message = ZelWire.decode(region);
    final ByteBuffer payload = message.payload();
    assertTrue(payload.isReadOnly());
    assertTrue(payload.isDirect());
    assertEquals(3, payload.remaining());
    region.put(wire.length - 1, (byte) 42);  // the region changes: the view sees it
    assertEquals(42, payload.get(2));
    assertArrayEquals(new byte[] {1, 2, 42}, message.payloadBytes());
  }

  @Test
  void theRegionIsTheBufferFromPositionToLimitAndIsLeftAsItWas() throws Exception {
    final byte[] wire = OutboundMessage.text("chat", "hi").toByteArray();
    final ByteBuffer buffer = ByteBuffer.allocate(wire.length + 8).order(ByteOrder.LITTLE_ENDIAN);
    buffer.position(3).put(wire).position(3).limit(3 + wire.length);
    assertEquals("hi", ZelWire.decode(buffer).payloadText());
    assertEquals(3, buffer.position());
    assertEquals(3 + wire.length, buffer.limit());
    // The same bytes through a read-only, big-endian view.
    assertEquals("chat", ZelWire.decode(buffer.asReadOnlyBuffer().order(ByteOrder.BIG_ENDIAN)).channel());
  }

  private record Arrival(String why, byte[] region, Reason refused) {}

  private static List<Arrival> arrivals() {
    final byte[] textHi = concat(header(1, 1, 0, 4, 2), ascii("chatHI"));
    return List.of(
        new Arrival("a well-formed message", textHi, null),
        new Arrival("no region at all", null, Reason.NO_REGION),
        new Arrival("0 bytes", new byte[0], Reason.SHORTER_THAN_HEADER),
        new Arrival("11 bytes cannot hold the header", new byte[11], Reason.SHORTER_THAN_HEADER),
        new Arrival("11 bytes of a version-2 header: the length is checked first",
            Arrays.copyOf(header(2, 9, 0, 0, 0), 11), Reason.SHORTER_THAN_HEADER),
        new Arrival("the header alone, empty channel and payload", header(1, 0, 0, 0, 0), null),
        new Arrival("version 2", concat(header(2, 1, 0, 4, 2), ascii("chatHI")), Reason.UNKNOWN_VERSION),
        new Arrival("version 0", concat(header(0, 1, 0, 4, 2), ascii("chatHI")), Reason.UNKNOWN_VERSION),
        new Arrival("version 2 and kind 9: the version is checked first",
            concat(header(2, 9, 0, 4, 2), ascii("chatHI")), Reason.UNKNOWN_VERSION),
        new Arrival("kind 4 is the last kind", concat(header(1, 4, 9, 4, 2), ascii("chatHI")), null),
        new Arrival("kind 5", concat(header(1, 5, 0, 4, 2), ascii("chatHI")), Reason.UNKNOWN_KIND),
        new Arrival("kind 255", concat(header(1, 255, 0, 4, 2), ascii("chatHI")), Reason.UNKNOWN_KIND),
        new Arrival("channel length 255 is the limit",
            concat(header(1, 1, 0, 255, 0), ascii("c".repeat(255))), null),
        new Arrival("channel length 256 although the lengths add up",
            concat(header(1, 1, 0, 256, 0), ascii("c".repeat(256))), Reason.CHANNEL_TOO_LONG),
        new Arrival("channel length 0xFFFF and kind 5: the kind is checked first",
            concat(header(1, 5, 0, 0xFFFF, 0), new byte[0xFFFF]), Reason.UNKNOWN_KIND),
        new Arrival("one byte more than the lengths say", Arrays.copyOf(textHi, textHi.length + 1),
            Reason.SIZE_MISMATCH),
        new Arrival("one byte less than the lengths say", Arrays.copyOf(textHi, textHi.length - 1),
            Reason.SIZE_MISMATCH),
        // 12 + 255 + 0xFFFFFF0D is 24 in 32 bits.
        new Arrival("a payload length that wraps a 32-bit sum to the region's size",
            concat(header(1, 0, 0, 255, 0xFFFFFF0DL), ascii("ABCDEFGHIJKL")), Reason.SIZE_MISMATCH),
        new Arrival("the largest payload length on a small region",
            concat(header(1, 0, 0, 0, 0xFFFFFFFFL), ascii("x")), Reason.SIZE_MISMATCH),
        new Arrival("channel bytes outside printable ASCII are not examined",
            concat(header(1, 1, 0, 3, 0), new byte[] {0, 9, -1}), null),
        new Arrival("the request id of a text message is not examined",
            concat(header(1, 1, -1, 1, 0), ascii("c")), null));
  }

  @Test
  void theArrivalChecksInTheRenderersOrder() {
    for (Arrival arrival : arrivals()) {
      try {
        final InboundMessage message = ZelWire.decode(arrival.region());
        assertNull(arrival.refused(), arrival.why() + ": accepted");
        assertEquals(arrival.region().length, message.size(), arrival.why());
      } catch (MalformedMessageException e) {
        assertEquals(arrival.refused(), e.reason(), arrival.why() + ": " + e.getMessage());
      }
    }
  }

  @Test
  void arrivingBytesNeverGiveAnotherThrowableOrAWrongValue() {
    final Random random = new Random(20240611);
    final byte[] valid = OutboundMessage.reply(5, "chan", "payload \u00e9").toByteArray();
    for (int round = 0; round < 200_000; round++) {
      final byte[] region;
      if (round % 2 == 0) {
        region = new byte[random.nextInt(40)];
        random.nextBytes(region);
        if (region.length > 1 && random.nextBoolean()) region[0] = 1;  // past the version check
        if (region.length > 2 && random.nextBoolean()) region[1] = (byte) random.nextInt(6);
      } else {
        region = Arrays.copyOf(valid, valid.length + random.nextInt(3) - 1);
        region[random.nextInt(12)] = (byte) random.nextInt(256);
      }
      try {
        final InboundMessage message = ZelWire.decode(region);
        // Accepted: the fields describe exactly the region.
        assertEquals(region.length, message.size());
        assertEquals(region.length - 12 - message.channelBytes().length, message.payloadLength());
        assertTrue(region[0] == 1 && (region[1] & 0xFF) <= 4);
        message.payloadText();
        message.payloadBytes();
      } catch (MalformedMessageException expected) {
        // The one documented outcome besides acceptance.
      } catch (RuntimeException | Error e) {
        fail("region " + Arrays.toString(region) + " gave " + e);
      }
    }
  }

  @Test
  void theSizeLimitAtAndOverTheEdge() {
    final int limit = ZelWire.MAX_MESSAGE_SIZE;
    // Binary: a buffer's remaining bytes are measured, not read, until written.
    final ByteBuffer atLimit = ByteBuffer.allocateDirect(limit - 13);
    assertEquals(limit, OutboundMessage.binary("c", atLimit).size());
    final ByteBuffer over = ByteBuffer.allocateDirect(limit - 12);
    final MessageTooLargeException tooLarge =
        assertThrows(MessageTooLargeException.class, () -> OutboundMessage.binary("c", over));
    assertEquals(limit + 1L, tooLarge.size());
    // Text: measured in UTF-8 bytes, two for each e-acute.
    final String twoByteText = "\u00e9".repeat((limit - 14) / 2);
    assertEquals(limit, OutboundMessage.text("c", twoByteText + "a").size());
    assertThrows(MessageTooLargeException.class, () -> OutboundMessage.text("c", twoByteText + "ab"));
    // An unpaired surrogate counts its three bytes of U+FFFD.
    assertThrows(MessageTooLargeException.class,
        () -> OutboundMessage.reply(1, "c", twoByteText + "\uD800"));
  }

  @Test
  void channelsAreOneTo255PrintableAsciiCharacters() {
    final List<String> accepted = List.of("c", "x".repeat(255), "a b", "~", " ", "db.q:1/2");
    final List<String> refused = List.of("", "x".repeat(256), "tab\there", "del\u007f",
        "caf\u00e9", "nul\u0000", "\uD83D\uDE00");
    for (String channel : accepted) {
      assertEquals(channel, OutboundMessage.text(channel, "").channel(), channel);
    }
    for (String channel : refused) {
      assertThrows(IllegalArgumentException.class, () -> OutboundMessage.text(channel, ""), channel);
      assertThrows(IllegalArgumentException.class, () -> OutboundMessage.binary(channel, new byte[0]), channel);
      assertThrows(IllegalArgumentException.class, () -> OutboundMessage.request(2, channel, ""), channel);
    }
  }

  @Test
  void writingRefusesABufferThatCannotTakeTheMessage() {
    final OutboundMessage message = OutboundMessage.text("chat", "hi");
    final ByteBuffer small = ByteBuffer.allocate(message.size() - 1);
    assertThrows(BufferOverflowException.class, () -> message.writeTo(small));
    assertEquals(0, small.position());
    assertArrayEquals(new byte[small.capacity()], small.array(), "nothing written");
    final ByteBuffer readOnly = ByteBuffer.allocate(message.size()).asReadOnlyBuffer();
    assertThrows(ReadOnlyBufferException.class, () -> message.writeTo(readOnly));
  }

  @Test
  void aBinaryBufferIsReadWhenWrittenAndItsPositionIsKept() {
    final ByteBuffer bytes = ByteBuffer.wrap(new byte[] {9, 8, 7, 6});
    bytes.position(1).limit(3);
    final OutboundMessage message = OutboundMessage.binary("b", bytes);
    assertEquals(2, message.payloadLength());
    bytes.put(1, (byte) 5);  // changed before writing: written as it is then
    final byte[] wire = message.toByteArray();
    assertArrayEquals(new byte[] {5, 7}, Arrays.copyOfRange(wire, 13, 15));
    assertEquals(1, bytes.position());
    assertArrayEquals(wire, message.toByteArray(), "written again, the same");
  }

  @Test
  void aRegionLargerThanARendererSendsIsMalformed() throws Exception {
    final int limit = ZelWire.MAX_MESSAGE_SIZE;
    // Lengths that add up, so only the size itself is wrong.
    final ByteBuffer over = ByteBuffer.allocateDirect(limit + 1);
    over.put(0, header(1, 1, 0, 1, limit - 12)).put(12, (byte) 'c');
    final MalformedMessageException e = assertThrows(MalformedMessageException.class, () -> ZelWire.decode(over));
    assertEquals(Reason.LARGER_THAN_LIMIT, e.reason());
    final ZelBridgeHost<String> host = new ZelBridgeHost<>((page, message) -> { });
    host.onText("c", (page, channel, text) -> fail("delivered"));
    assertEquals(Reason.LARGER_THAN_LIMIT,
        assertThrows(MalformedMessageException.class, () -> host.receive("p", over)).reason());
    // At the limit itself: accepted, as the renderer's largest message.
    final ByteBuffer at = over.slice(0, limit);
    at.put(0, header(1, 1, 0, 1, limit - 13));
    assertEquals(limit, ZelWire.decode(at).size());
    // Too short is reported before too large would be.
    assertEquals(Reason.SHORTER_THAN_HEADER,
        assertThrows(MalformedMessageException.class, () -> ZelWire.decode(new byte[11])).reason());
  }
}
