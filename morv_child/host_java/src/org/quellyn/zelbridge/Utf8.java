package org.quellyn.zelbridge;

import java.lang.invoke.MethodHandles;
import java.lang.invoke.VarHandle;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;

/**
 * Standard UTF-8 with the bytes the renderer uses, not the JVM's own variants: an unpaired
 * surrogate becomes U+FFFD (EF BF BD) where {@code String.getBytes} writes "?", and every
 * ill-formed part of arriving bytes becomes one U+FFFD per maximal subpart, as CEF converts
 * texts for the page. Measuring and writing are separate, so a text can be checked against
 * the size limit and then written straight into memory of exactly its size.
 */
final class Utf8 {
  private static final char REPLACEMENT = '\uFFFD';
  // Chars converted at a time when writing into a buffer without an array (a direct buffer
  // over shared memory): enough to amortise the bulk put, small enough to stay in cache.
  private static final int CHUNK_CHARS = 4096;
  // Eight bytes at a time when stepping over ASCII.
  private static final VarHandle LONGS =
      MethodHandles.byteArrayViewVarHandle(long[].class, ByteOrder.LITTLE_ENDIAN);
  private static final long HIGH_BITS = 0x8080808080808080L;
  // Chars looked at one by one after a U+FFFD before the next is searched for in bulk.
  private static final int NEAR = 256;
  // EF BF BD compared one by one before a run of them is compared in blocks.
  private static final int SHORT_RUN = 16;
  // EF BF BD again and again: what a run of U+FFFD is compared with.
  private static final byte[] REPLACEMENTS = replacements(1024);

  private Utf8() {}

  /** The number of bytes {@code text} becomes; an unpaired surrogate counts 3. */
  static long encodedLength(String text) {
    final int n = text.length();
    long bytes = n;
    for (int i = 0; i < n; i++) {
      final char c = text.charAt(i);
      if (c < 0x80) continue;
      if (c < 0x800) {
        bytes += 1;
      } else if (Character.isHighSurrogate(c) && i + 1 < n
          && Character.isLowSurrogate(text.charAt(i + 1))) {
        bytes += 2;  // two chars, four bytes
        i++;
      } else {
        bytes += 2;  // three bytes, also for an unpaired surrogate as U+FFFD
      }
    }
    return bytes;
  }

  /** Writes the chars [from, to) of {@code text} at {@code out[at]}; returns the end. */
  static int encode(String text, int from, int to, byte[] out, int at) {
    int i = from;
    while (i < to) {
      final char c = text.charAt(i++);
      if (c < 0x80) {
        out[at++] = (byte) c;
        continue;
      }
      int code = c;
      if (Character.isHighSurrogate(c) && i < to && Character.isLowSurrogate(text.charAt(i))) {
        code = Character.toCodePoint(c, text.charAt(i++));
      } else if (Character.isSurrogate(c)) {
        code = REPLACEMENT;
      }
      if (code < 0x800) {
        out[at++] = (byte) (0xC0 | (code >> 6));
        out[at++] = (byte) (0x80 | (code & 0x3F));
      } else if (code < 0x10000) {
        out[at++] = (byte) (0xE0 | (code >> 12));
        out[at++] = (byte) (0x80 | ((code >> 6) & 0x3F));
        out[at++] = (byte) (0x80 | (code & 0x3F));
      } else {
        out[at++] = (byte) (0xF0 | (code >> 18));
        out[at++] = (byte) (0x80 | ((code >> 12) & 0x3F));
        out[at++] = (byte) (0x80 | ((code >> 6) & 0x3F));
        out[at++] = (byte) (0x80 | (code & 0x3F));
      }
    }
    return at;
  }

  /** The whole text as a new array of exactly {@link #encodedLength} bytes. */
  static byte[] encode(String text) {
    final byte[] out = new byte[Math.toIntExact(encodedLength(text))];
    encode(text, 0, text.length(), out, 0);
    return out;
  }

  /**
   * Writes the text at the buffer's position and advances it; the caller has checked that
   * {@link #encodedLength} bytes remain.
   */
  static void encode(String text, ByteBuffer out) {
    if (out.hasArray()) {
      final int start = out.arrayOffset() + out.position();
      final int end = encode(text, 0, text.length(), out.array(), start);
      out.position(out.position() + (end - start));
      return;
    }
    final byte[] chunk = new byte[3 * (CHUNK_CHARS + 1)];
    final int n = text.length();
    int from = 0;
    while (from < n) {
      int to = Math.min(n, from + CHUNK_CHARS);
      // A surrogate pair is never split between two chunks; a high surrogate without its low
      // one stays where it is, since it is written as U+FFFD either way.
      if (to < n && Character.isHighSurrogate(text.charAt(to - 1))
          && Character.isLowSurrogate(text.charAt(to))) {
        to++;
      }
      final int length = encode(text, from, to, chunk, 0);
      out.put(chunk, 0, length);
      from = to;
    }
  }

  /** The bytes [index, index + length) of {@code bytes} read as UTF-8. */
  static String decode(ByteBuffer bytes, int index, int length) {
    final byte[] array;
    final int offset;
    if (bytes.hasArray()) {
      array = bytes.array();
      offset = bytes.arrayOffset() + index;
    } else {
      // A direct or read-only buffer: one bulk copy, then the JDK's fast decoder.
      array = new byte[length];
      bytes.get(index, array, 0, length);
      offset = 0;
    }
    final String text = new String(array, offset, length, StandardCharsets.UTF_8);
    // The JDK replaces some ill-formed sequences (an encoded surrogate, for one) with fewer
    // U+FFFD than CEF does, but every ill-formed part with at least one. So the JDK's text is
    // CEF's when each of its U+FFFD stands where the bytes hold EF BF BD; only a renderer
    // that writes ill-formed UTF-8 (a compromised one) gets the second decoding.
    final int first = text.indexOf(REPLACEMENT);
    if (first < 0 || replacementsAreEncoded(text, first, array, offset, length)) return text;
    return decodeReplacingMaximalSubparts(array, offset, length);
  }

  /**
   * Whether every U+FFFD in the JDK's decoding of bytes [offset, offset + length), from the
   * one at {@code first} on, was EF BF BD there. Text and bytes are walked together: what lies
   * between two U+FFFD came from well-formed bytes (the JDK gives U+FFFD for every ill-formed
   * part), so it is only measured; a run of EF BF BD is compared in bulk, and where U+FFFD
   * thin out the next one is searched for in bulk and the bytes before it stepped over. Past
   * the last U+FFFD nothing is looked at.
   */
  static boolean replacementsAreEncoded(String text, int first, byte[] bytes, int offset,
      int length) {
    final int end = offset + length;
    final int chars = text.length();
    int at = stepOver(bytes, offset, end, first);
    int i = first;
    while (at >= 0) {
      // text[i] is U+FFFD: EF BF BD must stand at its place, and a run of them in bulk.
      if (!isEncodedReplacement(bytes, at, end)) return false;
      at += 3;
      i++;
      if (i < chars && text.charAt(i) == REPLACEMENT) {
        final int run = encodedReplacements(bytes, at, end);
        if (run > chars - i) return false;
        at += 3 * run;
        i += run;
      }
      // Up to the next U+FFFD, chars that came from well-formed bytes: measured one by one
      // while it may be near, then found in bulk and stepped over.
      final int near = Math.min(chars, i + NEAR);
      for (; i < near; i++) {
        final char c = text.charAt(i);
        if (c == REPLACEMENT) break;
        at += c < 0x80 ? 1 : c < 0x800 || Character.isSurrogate(c) ? 2 : 3;
      }
      if (i == chars) return at == end;
      if (i == near) {
        if (isAscii(bytes, at, end)) return at <= end;
        final int next = text.indexOf(REPLACEMENT, i);
        if (next < 0) return at <= end;
        at = stepOver(bytes, at, end, next - i);
        i = next;
      }
    }
    return false;
  }

  /**
   * Where the well-formed bytes from {@code at} that decode to {@code chars} UTF-16 chars
   * end; -1 when they do not end at a character there.
   */
  static int stepOver(byte[] bytes, int at, int end, int chars) {
    int left = chars;
    while (left > 0 && at < end) {
      if (left >= 8 && at + 8 <= end && ((long) LONGS.get(bytes, at) & HIGH_BITS) == 0) {
        at += 8;
        left -= 8;
        continue;
      }
      final int lead = bytes[at] & 0xFF;
      if (lead < 0x80) {
        at += 1;
        left -= 1;
      } else if (lead < 0xE0) {
        at += 2;
        left -= 1;
      } else if (lead < 0xF0) {
        at += 3;
        left -= 1;
      } else {
        at += 4;
        left -= 2;  // a pair of surrogates
      }
    }
    return left == 0 && at <= end ? at : -1;
  }

  /** How many EF BF BD follow each other from {@code at}. */
  static int encodedReplacements(byte[] bytes, int at, int end) {
    int count = 0;
    // Most runs are short: the first few by hand, a long one in blocks.
    while (count < SHORT_RUN) {
      if (!isEncodedReplacement(bytes, at, end)) return count;
      count++;
      at += 3;
    }
    while (true) {
      final int block = Math.min(REPLACEMENTS.length, (end - at) / 3 * 3);
      final int differs = Arrays.mismatch(bytes, at, at + block, REPLACEMENTS, 0, block);
      if (differs >= 0) return count + differs / 3;
      count += block / 3;
      at += block;
      if (block < REPLACEMENTS.length) return count;
    }
  }

  private static byte[] replacements(int count) {
    final byte[] out = new byte[3 * count];
    for (int i = 0; i < out.length; i += 3) {
      out[i] = (byte) 0xEF;
      out[i + 1] = (byte) 0xBF;
      out[i + 2] = (byte) 0xBD;
    }
    return out;
  }

  /** Whether bytes [at, end) are all ASCII, looked at eight at a time. */
  static boolean isAscii(byte[] bytes, int at, int end) {
    for (; at + 32 <= end; at += 32) {
      final long high = (long) LONGS.get(bytes, at) | (long) LONGS.get(bytes, at + 8)
          | (long) LONGS.get(bytes, at + 16) | (long) LONGS.get(bytes, at + 24);
      if ((high & HIGH_BITS) != 0) return false;
    }
    for (; at < end; at++) {
      if (bytes[at] < 0) return false;
    }
    return true;
  }

  private static boolean isEncodedReplacement(byte[] bytes, int at, int end) {
    return at + 2 < end && bytes[at] == (byte) 0xEF && bytes[at + 1] == (byte) 0xBF
        && bytes[at + 2] == (byte) 0xBD;
  }

  /** Each maximal subpart of an ill-formed sequence becomes one U+FFFD (Unicode 3.9). */
  static String decodeReplacingMaximalSubparts(byte[] bytes, int offset, int length) {
    // Never more chars than bytes: a 4-byte sequence gives two.
    final char[] out = new char[length];
    int n = 0;
    final int end = offset + length;
    int i = offset;
    while (i < end) {
      final int lead = bytes[i] & 0xFF;
      if (lead < 0x80) {
        out[n++] = (char) lead;
        i++;
        continue;
      }
      int trails;
      int code;
      int low = 0x80;  // range of the first trail byte
      int high = 0xBF;
      if (lead >= 0xC2 && lead <= 0xDF) {
        trails = 1;
        code = lead & 0x1F;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        trails = 2;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;  // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        trails = 3;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;  // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
      } else {
        out[n++] = REPLACEMENT;
        i++;
        continue;
      }
      int j = i + 1;
      boolean complete = true;
      for (int k = 0; k < trails; k++, j++) {
        final int trail = j < end ? bytes[j] & 0xFF : -1;
        final boolean inRange = k == 0 ? trail >= low && trail <= high : trail >= 0x80 && trail <= 0xBF;
        if (!inRange) {
          complete = false;
          break;
        }
        code = (code << 6) | (trail & 0x3F);
      }
      // On failure the lead and the trail bytes accepted so far are one maximal subpart;
      // the byte that did not fit starts the next character.
      if (!complete) {
        out[n++] = REPLACEMENT;
      } else if (code < 0x10000) {
        out[n++] = (char) code;
      } else {
        out[n++] = Character.highSurrogate(code);
        out[n++] = Character.lowSurrogate(code);
      }
      i = j;
    }
    return new String(out, 0, n);
  }
}
