package org.quellyn.zelbridge;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.quellyn.zelbridge.Wire.hex;

import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.util.List;
import java.util.Random;
import org.junit.jupiter.api.Test;

/** Texts in the renderer's UTF-8, not the JVM's "?" for a lone surrogate or modified UTF-8. */
class Utf8Test {
  private record Text(String why, String text, String utf8) {}

  private static final String HIGH = "\uD83D";  // lead of U+1F600
  private static final String LOW = "\uDE00";   // its trail
  private static final String FFFD = "EFBFBD";

  private static final List<Text> TEXTS = List.of(
      new Text("empty", "", ""),
      new Text("ASCII", "hello", "68656C6C6F"),
      new Text("NUL stays one zero byte (modified UTF-8 would write C0 80)", "a\u0000b", "610062"),
      new Text("2-byte", "\u0080\u00e9\u07ff", "C280 C3A9 DFBF"),
      new Text("3-byte", "\u0800\u20ac\uffff", "E0A080 E282AC EFBFBF"),
      new Text("U+FFFD itself", "\uFFFD", FFFD),
      new Text("4-byte (modified UTF-8 would write two 3-byte halves)",
          "\uD800\uDC00\uD83D\uDE00\uDBFF\uDFFF", "F0908080 F09F9880 F48FBFBF"),
      new Text("lone high at the start", HIGH + "ab", FFFD + "6162"),
      new Text("lone high in the middle", "a" + HIGH + "b", "61" + FFFD + "62"),
      new Text("lone high at the end", "ab" + HIGH, "6162" + FFFD),
      new Text("lone low at the start", LOW + "a", FFFD + "61"),
      new Text("lone low at the end", "a" + LOW, "61" + FFFD),
      new Text("low then high", LOW + HIGH, FFFD + FFFD),
      new Text("two highs then a low", HIGH + HIGH + LOW, FFFD + "F09F9880"),
      new Text("a pair split by a character", HIGH + "x" + LOW, FFFD + "78" + FFFD));

  @Test
  void encodesLikeTheRenderer() {
    for (Text t : TEXTS) {
      final byte[] expected = hex(t.utf8());
      assertEquals(expected.length, Utf8.encodedLength(t.text()), t.why());
      assertArrayEquals(expected, Utf8.encode(t.text()), t.why());
      final ByteBuffer direct = ByteBuffer.allocateDirect(expected.length);
      Utf8.encode(t.text(), direct);
      assertEquals(expected.length, direct.position(), t.why());
      final byte[] written = new byte[expected.length];
      direct.get(0, written);
      assertArrayEquals(expected, written, t.why());
    }
  }

  @Test
  void aDirectBufferIsWrittenInChunksWithoutSplittingAPair() {
    // Pairs and lone surrogates on both sides of every chunk boundary (4096 chars).
    for (int before = 4090; before <= 4100; before++) {
      for (String tail : List.of(HIGH + LOW + "z", HIGH + "z", LOW, HIGH, HIGH + HIGH + LOW,
          HIGH + HIGH + "z", LOW + HIGH + LOW)) {
        final String text = "a".repeat(before) + tail + "\u00e9".repeat(5000);
        final byte[] expected = Utf8.encode(text);
        final ByteBuffer direct = ByteBuffer.allocateDirect(expected.length);
        Utf8.encode(text, direct);
        final byte[] written = new byte[expected.length];
        direct.get(0, written);
        assertArrayEquals(expected, written, before + " chars before " + tail.length());
        assertEquals(expected.length, direct.position(), "an exact-size region, filled");
      }
    }
  }

  @Test
  void wellFormedTextsMatchTheJdkBothWays() {
    final Random random = new Random(7);
    for (int round = 0; round < 2000; round++) {
      final StringBuilder text = new StringBuilder();
      for (int i = random.nextInt(200); i > 0; i--) {
        final int kind = random.nextInt(4);
        final int code = kind == 0 ? random.nextInt(0x80)
            : kind == 1 ? 0x80 + random.nextInt(0x780)
            : kind == 2 ? 0xE000 + random.nextInt(0x2000)
            : 0x10000 + random.nextInt(0x100000);
        text.appendCodePoint(code);
      }
      final byte[] jdk = text.toString().getBytes(StandardCharsets.UTF_8);
      assertArrayEquals(jdk, Utf8.encode(text.toString()));
      assertEquals(text.toString(), Utf8.decode(ByteBuffer.wrap(jdk), 0, jdk.length));
      final ByteBuffer direct = ByteBuffer.allocateDirect(jdk.length).put(jdk);
      assertEquals(text.toString(), Utf8.decode(direct, 0, jdk.length));
    }
  }

  private record Bytes(String why, String hex, String text) {}

  // Each maximal subpart of an ill-formed sequence is one U+FFFD, as CEF gives texts to pages.
  private static final List<Bytes> ILL_FORMED = List.of(
      new Bytes("an encoded surrogate: three subparts (the JDK alone gives one U+FFFD)",
          "ED A0 80", "\uFFFD\uFFFD\uFFFD"),
      new Bytes("an encoded surrogate between letters", "61 ED BF BF 62", "a\uFFFD\uFFFD\uFFFDb"),
      new Bytes("an overlong 3-byte form", "E0 80 80", "\uFFFD\uFFFD\uFFFD"),
      new Bytes("an overlong 2-byte form", "C0 AF", "\uFFFD\uFFFD"),
      new Bytes("a truncated 4-byte form: one subpart", "F0 90 80", "\uFFFD"),
      new Bytes("a truncated 3-byte form before a letter", "E1 80 41", "\uFFFDA"),
      new Bytes("above U+10FFFF", "F4 90 80 80", "\uFFFD\uFFFD\uFFFD\uFFFD"),
      new Bytes("a lead byte never used", "FF 41", "\uFFFDA"),
      new Bytes("a lone trail byte", "80", "\uFFFD"),
      new Bytes("a U+FFFD that was sent as such stays one", "EF BF BD 41", "\uFFFDA"),
      new Bytes("ill-formed after a real U+FFFD", "EF BF BD ED A0 80", "\uFFFD\uFFFD\uFFFD\uFFFD"));

  @Test
  void decodesIllFormedBytesLikeCef() {
    for (Bytes b : ILL_FORMED) {
      final byte[] bytes = hex(b.hex());
      assertEquals(b.text(), Utf8.decode(ByteBuffer.wrap(bytes), 0, bytes.length), b.why());
      final ByteBuffer direct = ByteBuffer.allocateDirect(bytes.length + 2).position(1);
      direct.put(bytes);
      assertEquals(b.text(), Utf8.decode(direct, 1, bytes.length), b.why() + " (direct)");
    }
  }

  @Test
  void theDecodingMatchesMaximalSubpartsForEveryMixOfWellAndIllFormedBytes() {
    // Fragments that are well-formed, ill-formed, or U+FFFD itself, in random sequences:
    // the fast path (the JDK's decoding, checked by counting U+FFFD) and the slow one agree.
    final List<byte[]> fragments = List.of(hex("41"), hex("C3A9"), hex("E282AC"), hex("F09F9880"),
        hex(FFFD), hex("ED A0 80"), hex("E0 80"), hex("C0"), hex("F4 90 80 80"), hex("80"),
        hex("EF BF"), hex("EF"), hex("BF BD"), hex("F0 90 80"), hex("FF"));
    final Random random = new Random(11);
    for (int round = 0; round < 20_000; round++) {
      final java.io.ByteArrayOutputStream out = new java.io.ByteArrayOutputStream();
      for (int i = random.nextInt(12); i > 0; i--) out.writeBytes(fragments.get(random.nextInt(fragments.size())));
      final byte[] bytes = out.toByteArray();
      assertEquals(Utf8.decodeReplacingMaximalSubparts(bytes, 0, bytes.length),
          Utf8.decode(ByteBuffer.wrap(bytes), 0, bytes.length), java.util.HexFormat.of().formatHex(bytes));
    }
  }

  @Test
  void countingEncodedReplacementsFindsThemAcrossEveryBlockBoundary() {
    for (int at = 0; at < 24; at++) {
      final byte[] bytes = new byte[32];
      java.util.Arrays.fill(bytes, (byte) 'a');
      System.arraycopy(hex(FFFD), 0, bytes, at, 3);
      assertEquals(1, Utf8.countEncodedReplacements(bytes, 0, bytes.length), "at " + at);
      assertEquals(at == 0 ? 0 : 1, Utf8.countEncodedReplacements(bytes, 1, bytes.length - 1), "from 1, at " + at);
      assertEquals(0, Utf8.countEncodedReplacements(bytes, at + 1, bytes.length - at - 1), "after it");
    }
    assertEquals(0, Utf8.countEncodedReplacements(hex("EF BF"), 0, 2), "cut short");
  }

  @Test
  void aTextHoldingReplacementCharactersIsDecodedOnce() {
    // What decoding 1 MiB from a direct buffer allocates: the same for a text with one U+FFFD
    // as for a text with another 3-byte character in its place, not a second decoding's more.
    final com.sun.management.ThreadMXBean threads =
        (com.sun.management.ThreadMXBean) java.lang.management.ManagementFactory.getThreadMXBean();
    final long[] allocated = new long[2];
    final String[] replacements = {"\uFFFD", "\u20AC"};
    for (int which = 0; which < 2; which++) {
      final byte[] bytes = ("a".repeat(1 << 20) + replacements[which] + "\u00e9".repeat(1000))
          .getBytes(StandardCharsets.UTF_8);
      final ByteBuffer direct = ByteBuffer.allocateDirect(bytes.length).put(bytes);
      long least = Long.MAX_VALUE;
      for (int run = 0; run < 5; run++) {
        final long before = threads.getCurrentThreadAllocatedBytes();
        Utf8.decode(direct, 0, bytes.length);
        least = Math.min(least, threads.getCurrentThreadAllocatedBytes() - before);
      }
      allocated[which] = least;
    }
    assertTrue(allocated[0] < allocated[1] * 11 / 10,
        "U+FFFD: " + allocated[0] + " bytes, U+20AC: " + allocated[1] + " bytes");
  }
}
