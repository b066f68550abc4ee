package org.quellyn.zelbridge;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * A check that the URL of the frame a "ZEL" message came from belongs to exactly one of some
 * origins: the same scheme, host and port, whatever the path. Stricter than the renderer's
 * prefix entries ({@link OriginAllowlist}), which admit every port of a host and every URL of
 * a scheme: {@code http://localhost:5173} here admits the development server on that port and
 * no other local server.
 *
 * <p>Origins are written as Chromium shows them: a lower-case scheme, "://", a lower-case ASCII
 * host (punycode for other hosts, or an IPv6 address in brackets) and an optional port, with
 * nothing after it; a scheme's default port (80 for http and ws, 443 for https and wss, 21 for
 * ftp) may be given or left out, and an IPv6 address may be written in any of its forms
 * ({@code [0:0:0:0:0:0:0:1]} is {@code [::1]}). URLs are compared the same way: user
 * information is not part of the origin, and the default port written out is the default
 * port. A URL without an authority ({@code file:}, {@code data:}, {@code about:blank}) has no
 * such origin and is never admitted.
 *
 * <p>Send {@link #entries()} in "ZEL_CONFIG", so that the renderer bridges these origins' pages
 * (and, by its prefix rules, other ports of the same hosts), and check each message's frame
 * with {@link #allows}. Immutable and safe to share between threads.
 */
public final class ExactOrigins {
  private record Origin(String scheme, String host, int port) {}

  private final List<String> entries;
  private final List<Origin> origins;

  /**
   * The origins.
   *
   * @param origins each {@code scheme://host} or {@code scheme://host:port}
   * @throws IllegalArgumentException an origin is not written that way; the message lists each
   *     and why
   */
  public ExactOrigins(List<String> origins) {
    final List<String> entries = new ArrayList<>(origins.size());
    final List<Origin> parsed = new ArrayList<>(origins.size());
    final List<String> problems = new ArrayList<>();
    for (String text : origins) {
      final Origin origin = text == null ? null : parse(text, false);
      if (origin == null || origin.host().isEmpty()) {
        problems.add(LogText.quoted(String.valueOf(text), LogText.LIMIT));
        continue;
      }
      parsed.add(origin);
      entries.add(origin.scheme() + "://" + origin.host()
          + (origin.port() < 0 ? "" : ":" + origin.port()));
    }
    if (!problems.isEmpty()) {
      throw new IllegalArgumentException("not an origin (a lower-case scheme, \"://\", a "
          + "lower-case ASCII host, an optional port, nothing else): " + String.join(", ", problems));
    }
    this.entries = Collections.unmodifiableList(entries);
    this.origins = parsed;
  }

  /**
   * The origins.
   *
   * @param origins each {@code scheme://host} or {@code scheme://host:port}
   * @return the check
   * @throws IllegalArgumentException an origin is not written that way
   */
  public static ExactOrigins of(String... origins) {
    return new ExactOrigins(List.of(origins));
  }

  /**
   * The origins as allowlist entries for "ZEL_CONFIG", as Chromium writes them: default ports
   * left out, IPv6 addresses in their shortest form.
   *
   * @return one entry per origin, in order, unmodifiable
   */
  public List<String> entries() {
    return entries;
  }

  /**
   * Whether the URL's scheme, host and port are those of one of the origins.
   *
   * @param url the URL of the frame a message came from; null is admitted by none
   * @return true when the URL belongs to one of the origins
   */
  public boolean allows(String url) {
    if (url == null) return false;
    final Origin origin = parse(url, true);
    return origin != null && origins.contains(origin);
  }

  /**
   * The origin of a URL (what follows the authority only when {@code rest} allows it), or
   * null when it has none or is not written as Chromium writes URLs.
   */
  private static Origin parse(String url, boolean rest) {
    final int colon = url.indexOf(':');
    if (colon <= 0 || !url.startsWith("//", colon + 1)) return null;
    final String scheme = url.substring(0, colon);
    if (!isScheme(scheme)) return null;
    final int start = colon + 3;
    int end = start;
    while (end < url.length() && "/?#\\".indexOf(url.charAt(end)) < 0) end++;
    if (end < url.length() && !rest) return null;
    String authority = url.substring(start, end);
    final int at = authority.lastIndexOf('@');
    if (at >= 0) {
      if (!rest) return null;  // user information is no part of an origin
      authority = authority.substring(at + 1);
    }
    final String host;
    final String port;
    if (authority.startsWith("[")) {
      final int close = authority.indexOf(']');
      if (close < 0) return null;
      host = CanonicalUrl.ipv6Host(authority.substring(0, close + 1));
      if (host == null) return null;
      port = authority.substring(close + 1);
    } else {
      final int portColon = authority.indexOf(':');
      host = portColon < 0 ? authority : authority.substring(0, portColon);
      port = portColon < 0 ? "" : authority.substring(portColon);
      if (!isHost(host)) return null;
    }
    final int number = portNumber(port);
    if (number == -2) return null;
    return new Origin(scheme, host,
        number == CanonicalUrl.defaultPort(scheme) ? -1 : number);
  }

  private static boolean isScheme(String scheme) {
    if (scheme.charAt(0) < 'a' || scheme.charAt(0) > 'z') return false;
    for (int i = 1; i < scheme.length(); i++) {
      final char c = scheme.charAt(i);
      if (!(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
        return false;
      }
    }
    return true;
  }

  // Lower-case ASCII letters, digits, "-", "." and "_"; the empty host is for URLs such as
  // file:/// (never equal to an origin's).
  private static boolean isHost(String host) {
    for (int i = 0; i < host.length(); i++) {
      final char c = host.charAt(i);
      final boolean allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
          || c == '.' || c == '_';
      if (!allowed) return false;
    }
    return true;
  }

  // "" → -1 (none given); ":1" to ":65535" → the number; anything else → -2.
  private static int portNumber(String port) {
    if (port.isEmpty()) return -1;
    if (port.length() < 2 || port.length() > 6 || port.charAt(0) != ':') return -2;
    int number = 0;
    for (int i = 1; i < port.length(); i++) {
      final char c = port.charAt(i);
      if (c < '0' || c > '9') return -2;
      number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= 65535 ? number : -2;
  }
}
