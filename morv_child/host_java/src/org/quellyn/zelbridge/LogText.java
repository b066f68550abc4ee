package org.quellyn.zelbridge;

/**
 * Page-controlled text as it may go into an exception message and from there into a host's
 * log: quoted, cut to a bounded length, and with every line break, control and format
 * character (a bidirectional override, for one) written as a {@code \}{@code uXXXX} escape, so
 * that a page can neither flood a log nor forge lines in it.
 */
final class LogText {
  /** Chars of a page's text kept in a message. */
  static final int LIMIT = 200;

  private LogText() {}

  /** The text in double quotes, escaped, at most {@code limit} chars of it. */
  static String quoted(String text, int limit) {
    int end = Math.min(text.length(), limit);
    // A pair is never cut in half.
    if (end < text.length() && end > 0 && Character.isHighSurrogate(text.charAt(end - 1))) end--;
    final StringBuilder out = new StringBuilder(end + 32).append('"');
    for (int i = 0; i < end; i++) {
      final char c = text.charAt(i);
      if (c == '"' || c == '\\') {
        out.append('\\').append(c);
      } else if (needsEscape(c)) {
        out.append(String.format("\\u%04X", (int) c));
      } else {
        out.append(c);
      }
    }
    out.append('"');
    if (end < text.length()) out.append(" and ").append(text.length() - end).append(" chars more");
    return out.toString();
  }

  private static boolean needsEscape(char c) {
    if (Character.isISOControl(c)) return true;
    final int type = Character.getType(c);
    return type == Character.LINE_SEPARATOR || type == Character.PARAGRAPH_SEPARATOR
        || type == Character.FORMAT || type == Character.SURROGATE;
  }
}
