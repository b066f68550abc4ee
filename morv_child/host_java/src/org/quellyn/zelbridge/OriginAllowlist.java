package org.quellyn.zelbridge;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * The origin allowlist with exactly the renderer's matching rules, for the browser process to
 * check the URL of the frame a "ZEL" message came from before acting on it. Give it the same
 * entries as the "ZEL_CONFIG" message.
 *
 * <p><b>What an entry admits.</b> An entry is a URL prefix: it matches a URL that begins with
 * it, compared as UTF-8 bytes and case-sensitively with nothing normalised, and that ends
 * there or continues with "/", "?", "#" or ":". So {@code https://app.example.com} admits every
 * page of that host on <em>every port</em> ({@code http://localhost} admits every local
 * server), {@code https://app.example.com/app} admits the pages under that path, and a scheme
 * alone ({@code https}, {@code file:}) admits every URL of the scheme: {@code file:} admits
 * every file, network shares included on Windows. Entries are in effect per origin whatever
 * their path: a page of the same origin outside the path can script a bridged page of that
 * origin (open it, reach into its frame) and use its {@code zelBridge}. For exactly one
 * scheme, host and port, check with {@link ExactOrigins} instead.
 *
 * <p>An entry that reaches into the URL's authority (a scheme, "://" and at least one byte
 * more) does not match a URL whose user information (the authority up to its last "@")
 * reaches past the entry: {@code https://app.example.com} does not admit {@code
 * https://app.example.com:x@evil.example/}, a page of evil.example. An entry made of a scheme
 * alone ({@code https}) admits any authority, user information included.
 *
 * <p>Entries that can never admit the pages they name are refused when the list is made,
 * since Chromium never shows a URL written that way: capitals in the scheme or host and a host
 * that is not ASCII (Chromium shows a lower-case scheme and host, in punycode), an IPv6 address
 * not in its shortest form or brackets that hold none, a scheme's default port written out
 * ({@code https://app.example.com:443}), an empty port ({@code http://localhost:}), a port
 * that is no number as Chromium writes it, a space, control character or anything not ASCII
 * elsewhere (Chromium percent-encodes them: {@code /caf%C3%A9}, not {@code /café}), an entry
 * ending in "/" (it admits the page at that path itself but refuses every page below it), and
 * the empty entry (it admits only an empty URL, which is no page).
 *
 * <p>Immutable and safe to share between threads.
 */
public final class OriginAllowlist {
  private final List<String> entries;
  private final List<byte[]> entryBytes;

  /**
   * An allowlist of the entries, in order; the first that matches decides.
   *
   * @param entries the entries, as sent in "ZEL_CONFIG"
   * @throws IllegalArgumentException an entry can never admit the pages it names; the message
   *     lists each such entry and why
   */
  public OriginAllowlist(List<String> entries) {
    final List<String> copy = new ArrayList<>(entries.size());
    final List<byte[]> bytes = new ArrayList<>(entries.size());
    final List<String> problems = new ArrayList<>();
    for (String entry : entries) {
      final String problem = problemOf(entry);
      if (problem != null) {
        problems.add(LogText.quoted(String.valueOf(entry), LogText.LIMIT) + ": " + problem);
        continue;
      }
      copy.add(entry);
      bytes.add(Utf8.encode(entry));
    }
    if (!problems.isEmpty()) {
      throw new IllegalArgumentException("allowlist entries that admit no page they name: "
          + String.join("; ", problems));
    }
    this.entries = Collections.unmodifiableList(copy);
    this.entryBytes = bytes;
  }

  /**
   * An allowlist of the entries, in order.
   *
   * @param entries the entries, as sent in "ZEL_CONFIG"
   * @return the allowlist
   * @throws IllegalArgumentException an entry can never admit the pages it names
   */
  public static OriginAllowlist of(String... entries) {
    return new OriginAllowlist(List.of(entries));
  }

  /**
   * The entries.
   *
   * @return the entries in order, as given, unmodifiable
   */
  public List<String> entries() {
    return entries;
  }

  /**
   * Whether an entry matches the URL. An empty list matches nothing (while the renderer,
   * with an empty list, bridges every page: send a list, or the check refuses everything).
   *
   * @param url the URL of the frame a message came from; null matches nothing
   * @return true when an entry admits the URL
   */
  public boolean allows(String url) {
    if (url == null) return false;
    final byte[] urlBytes = Utf8.encode(url);
    for (byte[] entry : entryBytes) {
      if (matches(entry, urlBytes)) return true;
    }
    return false;
  }

  /**
   * One entry against one URL, by the renderer's rules alone (no entry is refused here).
   *
   * @param entry an allowlist entry
   * @param url a URL
   * @return true when the renderer's rules let the entry admit the URL
   */
  public static boolean entryMatches(String entry, String url) {
    return matches(Utf8.encode(entry), Utf8.encode(url));
  }

  /** Null when the entry can admit the pages it names, else why not. */
  static String problemOf(String entry) {
    if (entry == null) return "null";
    if (entry.isEmpty()) return "the empty entry admits only an empty URL, which is no page";
    if (entry.endsWith("/")) {
      return "ends with \"/\": admits the page at that path but none below it; leave the slash out";
    }
    final int colon = entry.indexOf(':');
    final String scheme = colon < 0 ? entry : entry.substring(0, colon);
    if (hasCapital(scheme)) return "capitals in the scheme: Chromium shows it in lower case";
    if (colon >= 0 && entry.startsWith("//", colon + 1)) {
      final String problem = authorityProblem(scheme, authorityOf(entry, colon + 3));
      if (problem != null) return problem;
    }
    return characterProblem(entry);
  }

  /** The host of an entry's authority, and its port: null without a ":" after the host. */
  private record Authority(String host, String port) {}

  // The authority starting at 'from': after any user information, the host up to a port,
  // path, query or fragment, then the port.
  private static Authority authorityOf(String url, int from) {
    int end = from;
    while (end < url.length() && "/?#".indexOf(url.charAt(end)) < 0) end++;
    final int at = url.lastIndexOf('@', end - 1);
    final int start = at >= from ? at + 1 : from;
    int hostEnd = start;
    if (hostEnd < end && url.charAt(hostEnd) == '[') {
      final int close = url.indexOf(']', hostEnd);
      hostEnd = close < 0 || close >= end ? end : close + 1;
    } else {
      while (hostEnd < end && url.charAt(hostEnd) != ':') hostEnd++;
    }
    final String port = hostEnd < end && url.charAt(hostEnd) == ':'
        ? url.substring(hostEnd + 1, end) : null;
    return new Authority(url.substring(start, hostEnd), port);
  }

  private static String authorityProblem(String scheme, Authority authority) {
    final String host = authority.host();
    if (host.startsWith("[")) {
      final String shown = CanonicalUrl.ipv6Host(host);
      if (shown == null) return "the brackets hold no IPv6 address";
      if (!shown.equals(host)) return "Chromium shows this IPv6 address as " + shown;
    }
    if (hasCapital(host)) return "capitals in the host: Chromium shows it in lower case";
    for (int i = 0; i < host.length(); i++) {
      if (host.charAt(i) > 0x7E) {
        return "the host is not ASCII: Chromium shows it in punycode (xn--...)";
      }
    }
    return authority.port() == null ? null : portProblem(scheme, authority.port());
  }

  // A port as the entry writes it, after its ":"; Chromium shows a port only as a decimal
  // number without leading zeros, and never the scheme's default port.
  private static String portProblem(String scheme, String port) {
    if (port.isEmpty()) {
      return "an empty port: Chromium leaves the \":\" out, so no URL has it (without it the"
          + " entry admits every port)";
    }
    for (int i = 0; i < port.length(); i++) {
      if (port.charAt(i) < '0' || port.charAt(i) > '9') return "the port is not a number";
    }
    if (port.length() > 5 || Integer.parseInt(port) > 65535) return "the port is above 65535";
    final int number = Integer.parseInt(port);
    if (port.length() > 1 && port.charAt(0) == '0') {
      return "Chromium shows this port as " + number;
    }
    if (number == CanonicalUrl.defaultPort(scheme)) {
      return "the default port of " + scheme + ": Chromium leaves it out of the URL; leave it"
          + " out of the entry";
    }
    return null;
  }

  // What Chromium never leaves as it is in a URL: it removes tabs and line breaks, and
  // percent-encodes spaces, other control characters and everything that is not ASCII.
  private static String characterProblem(String entry) {
    for (int i = 0; i < entry.length(); i++) {
      final char c = entry.charAt(i);
      if (c <= 0x20 || c == 0x7F) {
        return "a space or control character: Chromium removes or percent-encodes it";
      }
    }
    for (int i = 0; i < entry.length(); i++) {
      if (entry.charAt(i) > 0x7E) {
        return "not ASCII: Chromium percent-encodes it, as in "
            + LogText.quoted(percentEncoded(entry), LogText.LIMIT);
      }
    }
    return null;
  }

  // The entry with each byte of what is not ASCII as %XX, as Chromium writes a path.
  private static String percentEncoded(String entry) {
    final StringBuilder out = new StringBuilder();
    for (byte b : Utf8.encode(entry)) {
      if (b >= 0) {
        out.append((char) b);
      } else {
        out.append('%').append(String.format("%02X", b & 0xFF));
      }
    }
    return out.toString();
  }

  private static boolean hasCapital(String text) {
    for (int i = 0; i < text.length(); i++) {
      final char c = text.charAt(i);
      if (c >= 'A' && c <= 'Z') return true;
    }
    return false;
  }

  static boolean matches(byte[] entry, byte[] url) {
    if (url.length < entry.length) return false;
    for (int i = 0; i < entry.length; i++) {
      if (url[i] != entry[i]) return false;
    }
    if (url.length > entry.length && !isPrefixDelimiter(url[entry.length])) return false;
    final int authority = authorityStart(url);
    // An entry that ends before the authority names no host, so user information cannot
    // hide one.
    if (authority < 0 || entry.length <= authority) return true;
    final int lastAt = lastAtInAuthority(url, authority);
    // An "@" at or after the entry's end means the host the entry names is only part of
    // the user information.
    return lastAt < 0 || lastAt < entry.length;
  }

  private static boolean isPrefixDelimiter(byte b) {
    return b == '/' || b == '?' || b == '#' || b == ':';
  }

  /**
   * Offset of the authority: after the scheme (everything before the first ":", with no
   * "/", "?" or "#" before it) and its "//"; -1 when the URL has none.
   */
  private static int authorityStart(byte[] url) {
    for (int i = 0; i < url.length; i++) {
      final byte b = url[i];
      if (b == '/' || b == '?' || b == '#') return -1;
      if (b == ':') {
        return i + 2 < url.length && url[i + 1] == '/' && url[i + 2] == '/' ? i + 3 : -1;
      }
    }
    return -1;
  }

  /** The last "@" between the authority's start and the first "/", "?" or "#"; or -1. */
  private static int lastAtInAuthority(byte[] url, int authority) {
    int lastAt = -1;
    for (int i = authority; i < url.length; i++) {
      final byte b = url[i];
      if (b == '/' || b == '?' || b == '#') break;
      if (b == '@') lastAt = i;
    }
    return lastAt;
  }
}
