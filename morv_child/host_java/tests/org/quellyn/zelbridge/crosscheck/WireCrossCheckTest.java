package org.quellyn.zelbridge.crosscheck;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Random;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.quellyn.zelbridge.BridgeKind;
import org.quellyn.zelbridge.InboundMessage;
import org.quellyn.zelbridge.MalformedMessageException;
import org.quellyn.zelbridge.OutboundMessage;
import org.quellyn.zelbridge.ZelWire;

/**
 * The library against the renderer's C++ codec (zel_wire_crosscheck): a corpus of messages,
 * edge cases and random ones, is encoded by both sides and must be the same bytes; each side
 * decodes the other's bytes to the same fields and texts; malformed regions are refused by
 * both, for the same reason (the first failing arrival check).
 */
class WireCrossCheckTest {
  private static final long SEED = 0x5EEDL;
  private static Path program;
  private static Path scratch;

  /** A message as both sides are asked to build it; a text is UTF-16 as the page holds it. */
  private record Blueprint(BridgeKind kind, int id, String channel, byte[] bytes, String text) {
    OutboundMessage build() {
      switch (kind) {
        case BINARY:
          return OutboundMessage.binary(channel, bytes);
        case TEXT:
          return OutboundMessage.text(channel, text);
        case REQUEST:
          return OutboundMessage.request(id, channel, text);
        case REPLY:
          return OutboundMessage.reply(id, channel, text);
        default:
          return OutboundMessage.error(id, channel, text);
      }
    }
  }

  /** What the C++ side made of one region. */
  private record Decoded(boolean accepted, int reason, int kind, int id, byte[] channel,
      byte[] payload, String textForThePage) {}

  @BeforeAll
  static void findTheProgram() throws IOException {
    final String path = System.getProperty("zelbridge.crosscheck");
    if (path == null) fail("run with -Dzelbridge.crosscheck=<zel_wire_crosscheck> (CTest sets it)");
    program = Path.of(path);
    scratch = Path.of(System.getProperty("zelbridge.scratch", System.getProperty("java.io.tmpdir")));
    Files.createDirectories(scratch);
  }

  // ---- The corpus ----------------------------------------------------------------------

  private static final String PRINTABLE =
      " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

  private static String channel(Random random) {
    final int length = random.nextInt(10) == 0 ? 255 : 1 + random.nextInt(random.nextBoolean() ? 8 : 255);
    final StringBuilder out = new StringBuilder();
    for (int i = 0; i < length; i++) out.append(PRINTABLE.charAt(random.nextInt(PRINTABLE.length())));
    return out.toString();
  }

  /** UTF-16 with everything a page can hold: supplementary pairs, lone surrogates, NUL. */
  private static String text(Random random, int maxUnits) {
    final StringBuilder out = new StringBuilder();
    for (int i = random.nextInt(maxUnits + 1); i > 0; i--) {
      switch (random.nextInt(7)) {
        case 0: out.append((char) random.nextInt(0x80)); break;
        case 1: out.append((char) (0x80 + random.nextInt(0x780))); break;
        case 2: out.append((char) (0x800 + random.nextInt(0xD000))); break;
        case 3: out.appendCodePoint(0x10000 + random.nextInt(0x100000)); break;
        case 4: out.append((char) (0xD800 + random.nextInt(0x800))); break;  // unpaired, likely
        case 5: out.append('\uFFFD'); break;
        default: out.append('a');
      }
    }
    return out.toString();
  }

  private static List<Blueprint> corpus() {
    final Random random = new Random(SEED);
    final List<Blueprint> blueprints = new ArrayList<>();
    final int[] ids = {0, 1, 2, 7, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
    for (BridgeKind kind : BridgeKind.values()) {
      for (int id : ids) {
        final int useId = kind.code() >= 2 ? id : 0;
        blueprints.add(kind == BridgeKind.BINARY
            ? new Blueprint(kind, 0, "c", new byte[0], null)
            : new Blueprint(kind, useId, "chat", null, ""));
        blueprints.add(kind == BridgeKind.BINARY
            ? new Blueprint(kind, 0, "x".repeat(255), new byte[] {0, (byte) 0x80, (byte) 0xFF}, null)
            : new Blueprint(kind, useId, "~ ~", null, "\uD800a\uDFFF\uD83D\uDE00\u0000"));
      }
    }
    blueprints.add(new Blueprint(BridgeKind.BINARY, 0, "big", randomBytes(random, 300_000), null));
    blueprints.add(new Blueprint(BridgeKind.TEXT, 0, "big", null, text(random, 100_000)));
    for (int i = 0; i < 1500; i++) {
      final BridgeKind kind = BridgeKind.values()[random.nextInt(5)];
      final int id = kind.code() >= 2 ? random.nextInt() : 0;
      blueprints.add(kind == BridgeKind.BINARY
          ? new Blueprint(kind, 0, channel(random), randomBytes(random, random.nextInt(600)), null)
          : new Blueprint(kind, id, channel(random), null, text(random, 300)));
    }
    return blueprints;
  }

  private static byte[] randomBytes(Random random, int length) {
    final byte[] out = new byte[length];
    random.nextBytes(out);
    return out;
  }

  // ---- Files the C++ program reads and writes --------------------------------------------

  private static final class Out {
    final ByteArrayOutputStream bytes = new ByteArrayOutputStream();

    Out u8(int v) {
      bytes.write(v);
      return this;
    }

    Out u16(int v) {
      return u8(v & 0xFF).u8((v >>> 8) & 0xFF);
    }

    Out u32(int v) {
      return u16(v & 0xFFFF).u16(v >>> 16);
    }

    Out run(byte[] b) {
      bytes.writeBytes(b);
      return this;
    }
  }

  private static byte[] run(String command, byte[] input) throws Exception {
    final Path in = Files.createTempFile(scratch, command, ".in");
    final Path out = Files.createTempFile(scratch, command, ".out");
    try {
      Files.write(in, input);
      final Process process = new ProcessBuilder(program.toString(), command, in.toString(), out.toString())
          .redirectErrorStream(true).redirectOutput(ProcessBuilder.Redirect.INHERIT).start();
      assertTrue(process.waitFor(120, TimeUnit.SECONDS), "zel_wire_crosscheck ended");
      assertEquals(0, process.exitValue(), "zel_wire_crosscheck " + command);
      return Files.readAllBytes(out);
    } finally {
      Files.deleteIfExists(in);
      Files.deleteIfExists(out);
    }
  }

  private static List<byte[]> encodeInCpp(List<Blueprint> blueprints) throws Exception {
    final Out out = new Out();
    for (Blueprint blueprint : blueprints) {
      out.u8(blueprint.bytes() != null ? 0 : 1).u8(blueprint.kind().code()).u32(blueprint.id());
      out.u16(blueprint.channel().length()).run(blueprint.channel().getBytes(StandardCharsets.US_ASCII));
      if (blueprint.bytes() != null) {
        out.u32(blueprint.bytes().length).run(blueprint.bytes());
      } else {
        out.u32(blueprint.text().length());
        for (int i = 0; i < blueprint.text().length(); i++) out.u16(blueprint.text().charAt(i));
      }
    }
    final ByteBuffer in = ByteBuffer.wrap(run("encode", out.bytes.toByteArray())).order(ByteOrder.LITTLE_ENDIAN);
    final List<byte[]> messages = new ArrayList<>();
    while (in.hasRemaining()) {
      final byte[] message = new byte[in.getInt()];
      in.get(message);
      messages.add(message);
    }
    return messages;
  }

  /** Null stands for a message without a region. */
  private static List<Decoded> decodeInCpp(List<byte[]> regions) throws Exception {
    final Out out = new Out();
    for (byte[] region : regions) {
      if (region == null) {
        out.u32(0xFFFFFFFF);
      } else {
        out.u32(region.length).run(region);
      }
    }
    final ByteBuffer in = ByteBuffer.wrap(run("decode", out.bytes.toByteArray())).order(ByteOrder.LITTLE_ENDIAN);
    final List<Decoded> results = new ArrayList<>();
    while (in.hasRemaining()) {
      final boolean accepted = in.get() == 1;
      final int reason = in.get();
      if (!accepted) {
        results.add(new Decoded(false, reason, -1, 0, null, null, null));
        continue;
      }
      final int kind = in.get();
      final int id = in.getInt();
      final byte[] channel = new byte[Short.toUnsignedInt(in.getShort())];
      in.get(channel);
      final byte[] payload = new byte[in.getInt()];
      in.get(payload);
      final char[] text = new char[in.getInt()];
      for (int i = 0; i < text.length; i++) text[i] = in.getChar();
      results.add(new Decoded(true, reason, kind, id, channel, payload, new String(text)));
    }
    assertEquals(regions.size(), results.size());
    return results;
  }

  // ---- The checks --------------------------------------------------------------------------

  /** What a text becomes across the renderer: each unpaired surrogate is U+FFFD. */
  private static String asThePageGetsIt(String text) {
    final StringBuilder out = new StringBuilder();
    for (int i = 0; i < text.length(); i++) {
      final char c = text.charAt(i);
      if (Character.isHighSurrogate(c) && i + 1 < text.length() && Character.isLowSurrogate(text.charAt(i + 1))) {
        out.append(c).append(text.charAt(++i));
      } else {
        out.append(Character.isSurrogate(c) ? '\uFFFD' : c);
      }
    }
    return out.toString();
  }

  @Test
  void bothSidesEncodeTheSameBytesAndDecodeEachOthersMessages() throws Exception {
    final List<Blueprint> blueprints = corpus();
    final List<byte[]> fromJava = new ArrayList<>();
    for (Blueprint blueprint : blueprints) fromJava.add(blueprint.build().toByteArray());
    final List<byte[]> fromCpp = encodeInCpp(blueprints);
    assertEquals(blueprints.size(), fromCpp.size());
    final List<Decoded> cppReadsJava = decodeInCpp(fromJava);
    for (int i = 0; i < blueprints.size(); i++) {
      final Blueprint blueprint = blueprints.get(i);
      final String why = "blueprint " + i + " (" + blueprint.kind() + " on \"" + blueprint.channel() + "\")";
      assertArrayEquals(fromCpp.get(i), fromJava.get(i), why + ": the same bytes");

      final Decoded cpp = cppReadsJava.get(i);
      assertTrue(cpp.accepted(), why);
      assertEquals(blueprint.kind().code(), cpp.kind(), why);
      assertEquals(blueprint.id(), cpp.id(), why);
      assertEquals(blueprint.channel(), new String(cpp.channel(), StandardCharsets.ISO_8859_1), why);

      final InboundMessage java = ZelWire.decode(ByteBuffer.allocateDirect(fromCpp.get(i).length)
          .put(fromCpp.get(i)).flip());
      assertEquals(blueprint.kind(), java.kind(), why);
      assertEquals(blueprint.id(), java.requestId(), why);
      assertEquals(blueprint.channel(), java.channel(), why);
      assertArrayEquals(cpp.payload(), java.payloadBytes(), why);
      if (blueprint.bytes() != null) {
        assertArrayEquals(blueprint.bytes(), java.payloadBytes(), why);
      } else {
        final String expected = asThePageGetsIt(blueprint.text());
        assertEquals(expected, cpp.textForThePage(), why + ": the text as CEF gives it to the page");
        assertEquals(expected, java.payloadText(), why + ": the text as the library gives it to the host");
      }
    }
  }

  // The C++ side's numbers for the renderer's checks; the host's own size limit has none (the
  // regions here are far below it).
  private static Integer javaReason(byte[] region) {
    try {
      ZelWire.decode(region);
      return 0;
    } catch (MalformedMessageException e) {
      switch (e.reason()) {
        case NO_REGION: return 1;
        case SHORTER_THAN_HEADER: return 2;
        case UNKNOWN_VERSION: return 3;
        case UNKNOWN_KIND: return 4;
        case CHANNEL_TOO_LONG: return 5;
        case SIZE_MISMATCH: return 6;
        default: return -1;
      }
    }
  }

  private static byte[] header(int version, int kind, int channelLength, long payloadLength) {
    return ByteBuffer.allocate(12).order(ByteOrder.LITTLE_ENDIAN).put((byte) version).put((byte) kind)
        .putInt(0x01020304).putShort((short) channelLength).putInt((int) payloadLength).array();
  }

  @Test
  void malformedRegionsAreRefusedByBothForTheSameReason() throws Exception {
    final Random random = new Random(SEED + 1);
    final List<byte[]> regions = new ArrayList<>();
    final List<Integer> intended = new ArrayList<>();  // the reason a region was made for, or -1
    final byte[] valid = OutboundMessage.reply(9, "chan", "payload").toByteArray();
    // One broken check each, on an otherwise valid message.
    regions.add(null); intended.add(1);
    regions.add(new byte[0]); intended.add(2);
    regions.add(Arrays.copyOf(valid, 11)); intended.add(2);
    final byte[] version = valid.clone(); version[0] = 2; regions.add(version); intended.add(3);
    final byte[] kind = valid.clone(); kind[1] = 5; regions.add(kind); intended.add(4);
    final byte[] longChannel = new byte[12 + 256];
    System.arraycopy(header(1, 1, 256, 0), 0, longChannel, 0, 12);
    regions.add(longChannel); intended.add(5);
    regions.add(Arrays.copyOf(valid, valid.length + 1)); intended.add(6);
    regions.add(Arrays.copyOf(valid, valid.length - 1)); intended.add(6);
    final byte[] wraps = new byte[24];
    System.arraycopy(header(1, 0, 255, 0xFFFFFF0DL), 0, wraps, 0, 12);
    regions.add(wraps); intended.add(6);
    // Every prefix of a valid message, and random damage.
    for (int length = 0; length <= valid.length; length++) {
      regions.add(Arrays.copyOf(valid, length));
      intended.add(-1);
    }
    for (int i = 0; i < 20_000; i++) {
      final byte[] region;
      if (i % 2 == 0) {
        region = randomBytes(random, random.nextInt(48));
        if (region.length > 1 && random.nextBoolean()) region[0] = 1;
        if (region.length > 2 && random.nextBoolean()) region[1] = (byte) random.nextInt(6);
      } else {
        region = Arrays.copyOf(valid, valid.length + random.nextInt(5) - 2);
        for (int k = random.nextInt(3); k >= 0; k--) region[random.nextInt(12)] = (byte) random.nextInt(256);
      }
      regions.add(region);
      intended.add(-1);
    }
    final List<Decoded> cpp = decodeInCpp(regions);
    int refused = 0;
    for (int i = 0; i < regions.size(); i++) {
      final byte[] region = regions.get(i);
      final String why = "region " + i + " " + (region == null ? "null" : Arrays.toString(region));
      final int java = javaReason(region);
      assertEquals(cpp.get(i).reason(), java, why + ": the first failing check");
      assertEquals(cpp.get(i).accepted(), java == 0, why);
      if (intended.get(i) >= 0) assertEquals(intended.get(i), java, why + ": made for that check");
      if (java == 0) {
        final InboundMessage message = ZelWire.decode(region);
        assertEquals(cpp.get(i).kind(), message.kind().code(), why);
        assertEquals(cpp.get(i).id(), message.requestId(), why);
        assertArrayEquals(cpp.get(i).channel(), message.channelBytes(), why);
        assertArrayEquals(cpp.get(i).payload(), message.payloadBytes(), why);
        assertEquals(cpp.get(i).textForThePage(), message.payloadText(), why);
      } else {
        refused++;
      }
    }
    assertTrue(refused > regions.size() / 2, "mostly malformed: " + refused);
  }

  @Test
  void illFormedUtf8BecomesTheSameTextOnBothSides() throws Exception {
    final Random random = new Random(SEED + 2);
    final List<byte[]> regions = new ArrayList<>();
    // Bytes that are mostly lead and trail bytes: every kind of ill-formed sequence.
    final int[] pool = {0x41, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
        0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF, 0xBD};
    for (int i = 0; i < 5000; i++) {
      final byte[] payload = new byte[random.nextInt(24)];
      for (int k = 0; k < payload.length; k++) payload[k] = (byte) pool[random.nextInt(pool.length)];
      final byte[] region = new byte[12 + 1 + payload.length];
      System.arraycopy(header(1, 1, 1, payload.length), 0, region, 0, 12);
      region[12] = 't';
      System.arraycopy(payload, 0, region, 13, payload.length);
      regions.add(region);
    }
    final List<Decoded> cpp = decodeInCpp(regions);
    for (int i = 0; i < regions.size(); i++) {
      assertEquals(cpp.get(i).textForThePage(), ZelWire.decode(regions.get(i)).payloadText(),
          "payload " + Arrays.toString(Arrays.copyOfRange(regions.get(i), 13, regions.get(i).length)));
    }
  }
}
