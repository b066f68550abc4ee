package org.quellyn.zelbridge;

import java.lang.invoke.MethodHandles;
import java.lang.invoke.VarHandle;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;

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
  // Eight bytes at a time when looking for an encoded U+FFFD.
  private static final VarHandle LONGS =
      MethodHandles.byteArrayViewVarHandle(long[].class, ByteOrder.LITTLE_ENDIAN);
  private static final long ONES = 0x0101010101010101L;
  private static final long HIGH_BITS = 0x8080808080808080L;
  private static final long EF_BYTES = 0xEFEFEFEFEFEFEFEFL;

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
    // U+FFFD than CEF does. Well-formed bytes give exactly one U+FFFD per EF BF BD they hold
    // and ill-formed ones at least one more, so counting tells whether the JDK's text is the
    // one CEF gives, without decoding again. Only a renderer that writes ill-formed UTF-8 (a
    // compromised one) gets the second decoding.
    if (text.indexOf(REPLACEMENT) < 0
        || countReplacements(text) == countEncodedReplacements(array, offset, length)) {
      return text;
    }
    return decodeReplacingMaximalSubparts(array, offset, length);
  }

  private static int countReplacements(String text) {
    int count = 0;
    for (int at = text.indexOf(REPLACEMENT); at >= 0; at = text.indexOf(REPLACEMENT, at + 1)) {
      count++;
    }
    return count;
  }

  /** How many times EF BF BD occurs in bytes [offset, offset + length). */
  static int countEncodedReplacements(byte[] bytes, int offset, int length) {
    final int end = offset + length;
    int count = 0;
    int i = offset;
    // Blocks of 32 without an EF byte are skipped whole, looked at eight bytes at a time.
    for (; i + 32 <= end; i += 32) {
      if ((efBytes(bytes, i) | efBytes(bytes, i + 8) | efBytes(bytes, i + 16)
          | efBytes(bytes, i + 24)) == 0) {
        continue;
      }
      for (int j = i; j < i + 32; j++) {
        if (isEncodedReplacement(bytes, j, end)) count++;
      }
    }
    for (; i < end; i++) {
      if (isEncodedReplacement(bytes, i, end)) count++;
    }
    return count;
  }

  /** Not 0 when one of the eight bytes at {@code at} is EF (its bytes in x are then zero). */
  private static long efBytes(byte[] bytes, int at) {
    final long x = (long) LONGS.get(bytes, at) ^ EF_BYTES;
    return (x - ONES) & ~x & HIGH_BITS;
  }

  private static boolean isEncodedReplacement(byte[] bytes, int at, int end) {
    return bytes[at] == (byte) 0xEF && at + 2 < end && bytes[at + 1] == (byte) 0xBF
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
