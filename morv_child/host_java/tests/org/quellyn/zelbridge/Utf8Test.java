package org.quellyn.zelbridge;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.quellyn.zelbridge.Wire.hex;

import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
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
  void longStretchesOfWellAndIllFormedBytesDecodeAsCefDoes() {
    // The same, with fragments repeated into long stretches: runs of U+FFFD compared in
    // blocks, ASCII and other text stepped over between U+FFFD far apart, ill-formed bytes
    // far after the last U+FFFD.
    final List<byte[]> wellFormed = List.of(hex("41"), hex("C3A9"), hex("E282AC"), hex("F09F9880"),
        hex(FFFD));
    final List<byte[]> illFormed = List.of(hex("ED A0 80"), hex("C0"), hex("80"), hex("EF BF"),
        hex("F0 90 80"));
    final Random random = new Random(13);
    for (int round = 0; round < 3000; round++) {
      final java.io.ByteArrayOutputStream out = new java.io.ByteArrayOutputStream();
      for (int i = random.nextInt(8); i >= 0; i--) {
        // Well-formed stretches, short or long, and now and then one flaw.
        if (random.nextInt(4) == 0) {
          out.writeBytes(illFormed.get(random.nextInt(illFormed.size())));
          continue;
        }
        final byte[] fragment = wellFormed.get(random.nextInt(wellFormed.size()));
        for (int t = random.nextInt(random.nextBoolean() ? 20 : 3000); t >= 0; t--) out.writeBytes(fragment);
      }
      final byte[] bytes = out.toByteArray();
      final String expected = Utf8.decodeReplacingMaximalSubparts(bytes, 0, bytes.length);
      assertEquals(expected, Utf8.decode(ByteBuffer.wrap(bytes), 0, bytes.length), "round " + round);
      final ByteBuffer direct = ByteBuffer.allocateDirect(bytes.length).put(bytes);
      assertEquals(expected, Utf8.decode(direct, 0, bytes.length), "round " + round + " (direct)");
    }
  }

  private record Flaw(String why, String before, String flaw, String after) {}

  @Test
  void illFormedBytesFarFromAnyReplacementAreStillFound() {
    final String ascii = "61".repeat(5000);
    final String text = "C3A9 E282AC ".repeat(2000);
    final List<Flaw> flaws = List.of(
        new Flaw("one U+FFFD, then ASCII, then an encoded surrogate", FFFD + ascii, "ED A0 80", ascii),
        new Flaw("one U+FFFD, then other text, then an encoded surrogate", FFFD + text, "ED A0 80", text),
        new Flaw("a long run of U+FFFD, then an encoded surrogate", FFFD.repeat(5000), "ED A0 80", ""),
        new Flaw("a long run of U+FFFD cut short", FFFD.repeat(3000), "EF BF", ascii),
        new Flaw("U+FFFD and ASCII in turns, then a lone trail byte", (FFFD + "61").repeat(3000), "80", ""),
        new Flaw("an encoded surrogate before one U+FFFD", ascii, "ED A0 80", ascii + FFFD + ascii),
        new Flaw("U+FFFD at both ends, an overlong form between", FFFD + ascii, "C0 AF", ascii + FFFD));
    for (Flaw f : flaws) {
      final byte[] bytes = hex(f.before() + f.flaw() + f.after());
      final String jdk = new String(bytes, StandardCharsets.UTF_8);
      assertFalse(Utf8.replacementsAreEncoded(jdk, jdk.indexOf('\uFFFD'), bytes, 0, bytes.length),
          f.why());
      assertEquals(Utf8.decodeReplacingMaximalSubparts(bytes, 0, bytes.length),
          Utf8.decode(ByteBuffer.wrap(bytes), 0, bytes.length), f.why());
      // Without the flaw, the same bytes are taken as the JDK decoded them.
      final byte[] sound = hex(f.before() + f.after());
      final String soundText = new String(sound, StandardCharsets.UTF_8);
      assertTrue(Utf8.replacementsAreEncoded(soundText, soundText.indexOf('\uFFFD'), sound, 0,
          sound.length), f.why() + ", without the flaw");
    }
  }

  private record Run(String why, int replacements, String after) {}

  @Test
  void runsOfEncodedReplacementsAreCountedAcrossEveryBoundary() {
    // One by one up to 16, then in blocks of 1024: both sides of each, then text, a cut-short
    // one, or the end.
    final List<Run> runs = new ArrayList<>();
    for (int count : new int[] {0, 1, 15, 16, 17, 1023, 1024, 1025, 1040, 2048, 2049}) {
      runs.add(new Run(count + " then ASCII", count, "61"));
      runs.add(new Run(count + " then EF BF", count, "EF BF"));
      runs.add(new Run(count + " then the end", count, ""));
    }
    for (Run r : runs) {
      final byte[] bytes = hex("61" + FFFD.repeat(r.replacements()) + r.after());
      assertEquals(r.replacements(), Utf8.encodedReplacements(bytes, 1, bytes.length), r.why());
      assertEquals(r.replacements(), Utf8.encodedReplacements(bytes, 1, 1 + 3 * r.replacements()),
          r.why() + ", ending with the run");
    }
  }

  @Test
  void asciiIsToldApartAcrossEveryBlock() {
    for (int at = 0; at < 70; at++) {
      final byte[] bytes = new byte[70];
      java.util.Arrays.fill(bytes, (byte) 'a');
      bytes[at] = (byte) 0xC3;
      assertFalse(Utf8.isAscii(bytes, 0, bytes.length), "a non-ASCII byte at " + at);
      assertTrue(Utf8.isAscii(bytes, at + 1, bytes.length), "from after it");
      assertTrue(Utf8.isAscii(bytes, 0, at), "up to it");
    }
  }

  @Test
  void steppingOverCharsEndsAtTheirLastByte() {
    final byte[] bytes = hex("61".repeat(20) + "C3A9 E282AC F09F9880" + "62".repeat(9));
    assertEquals(20, Utf8.stepOver(bytes, 0, bytes.length, 20));
    assertEquals(29, Utf8.stepOver(bytes, 0, bytes.length, 24), "2 + 3 + 4 bytes for 4 chars");
    assertEquals(38, Utf8.stepOver(bytes, 0, bytes.length, 33));
    assertEquals(-1, Utf8.stepOver(bytes, 0, bytes.length, 23), "half of a pair");
    assertEquals(-1, Utf8.stepOver(bytes, 0, bytes.length, 34), "past the end");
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
