package org.quellyn.zelbridge;

/**
 * Parts of a URL in the one form Chromium gives them when it shows a frame's URL, so that an
 * origin or an allowlist entry can be compared with (or checked against) what frames report:
 * a scheme's default port is left out, and an IPv6 address is written in its shortest form.
 */
final class CanonicalUrl {
  private static final int PIECES = 8;

  private CanonicalUrl() {}

  /** The scheme's default port, which Chromium never writes out; -1 for none. */
  static int defaultPort(String scheme) {
    switch (scheme) {
      case "http":
      case "ws":
        return 80;
      case "https":
      case "wss":
        return 443;
      case "ftp":
        return 21;
      default:
        return -1;
    }
  }

  /**
   * A host written in brackets as Chromium writes it, e.g. "[0:0::1]" as "[::1]"; null when
   * the text in the brackets is no IPv6 address.
   */
  static String ipv6Host(String bracketed) {
    if (bracketed.length() < 2 || bracketed.charAt(0) != '['
        || bracketed.charAt(bracketed.length() - 1) != ']') {
      return null;
    }
    final int[] pieces = parseIpv6(bracketed, 1, bracketed.length() - 1);
    return pieces == null ? null : "[" + shortestIpv6(pieces) + "]";
  }

  // The eight 16-bit pieces of the address in text[from, to), or null: hexadecimal pieces of
  // one to four digits, one "::" for a run of zeros, optionally a dotted IPv4 address as the
  // last 32 bits (the URL standard's IPv6 parser).
  private static int[] parseIpv6(String text, int from, int to) {
    final int[] pieces = new int[PIECES];
    int piece = 0;
    int compress = -1;
    int at = from;
    if (at < to && text.charAt(at) == ':') {
      if (at + 1 >= to || text.charAt(at + 1) != ':') return null;
      at += 2;
      compress = ++piece;
    }
    while (at < to) {
      if (piece == PIECES) return null;
      if (text.charAt(at) == ':') {
        if (compress >= 0) return null;
        at++;
        compress = ++piece;
        continue;
      }
      int value = 0;
      int digits = 0;
      while (digits < 4 && at < to && Character.digit(text.charAt(at), 16) >= 0) {
        value = value * 16 + Character.digit(text.charAt(at), 16);
        at++;
        digits++;
      }
      if (at < to && text.charAt(at) == '.') {
        if (digits == 0 || piece > PIECES - 2) return null;
        return parseIpv4Tail(text, at - digits, to, pieces, piece, compress);
      }
      if (at < to && text.charAt(at) == ':') {
        at++;
        if (at == to) return null;
      } else if (at < to) {
        return null;
      }
      if (digits == 0) return null;
      pieces[piece++] = value;
    }
    return placeCompressed(pieces, piece, compress);
  }

  // A dotted IPv4 address from 'at' to the end, as the last two pieces.
  private static int[] parseIpv4Tail(String text, int at, int to, int[] pieces, int piece,
      int compress) {
    int numbers = 0;
    while (at < to) {
      if (numbers > 0) {
        if (text.charAt(at) != '.' || numbers == 4) return null;
        at++;
      }
      if (at == to || !isDigit(text.charAt(at))) return null;
      int number = -1;
      while (at < to && isDigit(text.charAt(at))) {
        final int digit = text.charAt(at) - '0';
        if (number == 0) return null;  // no leading zeros
        number = number < 0 ? digit : number * 10 + digit;
        if (number > 255) return null;
        at++;
      }
      pieces[piece] = pieces[piece] * 0x100 + number;
      numbers++;
      if (numbers == 2 || numbers == 4) piece++;
    }
    return numbers == 4 ? placeCompressed(pieces, piece, compress) : null;
  }

  // Moves the pieces after a "::" to the end; null when the address has too few pieces.
  private static int[] placeCompressed(int[] pieces, int count, int compress) {
    if (compress < 0) return count == PIECES ? pieces : null;
    int swaps = count - compress;
    for (int last = PIECES - 1; last != 0 && swaps > 0; last--, swaps--) {
      final int moved = compress + swaps - 1;
      final int kept = pieces[last];
      pieces[last] = pieces[moved];
      pieces[moved] = kept;
    }
    return pieces;
  }

  // Lower-case hexadecimal without leading zeros; the first longest run of two or more zero
  // pieces becomes "::".
  private static String shortestIpv6(int[] pieces) {
    int runStart = -1;
    int runLength = 1;
    for (int i = 0; i < PIECES; ) {
      int j = i;
      while (j < PIECES && pieces[j] == 0) j++;
      if (j - i > runLength) {
        runStart = i;
        runLength = j - i;
      }
      i = Math.max(j, i + 1);
    }
    final StringBuilder out = new StringBuilder();
    for (int i = 0; i < PIECES; i++) {
      if (i == runStart) {
        out.append(i == 0 ? "::" : ":");
        i += runLength - 1;
        continue;
      }
      out.append(Integer.toHexString(pieces[i]));
      if (i != PIECES - 1) out.append(':');
    }
    return out.toString();
  }

  private static boolean isDigit(char c) {
    return c >= '0' && c <= '9';
  }
}
