package org.quellyn.zelbridge;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * The origin allowlist with exactly the renderer's matching rules, for the browser process to
 * check the URL of the frame a "ZEL" message came from before acting on it. Give it the same
 * entries as the "ZEL_CONFIG" message.
 *
 * <p>An entry matches a URL when the URL begins with the entry, compared as UTF-8 bytes and
 * case-sensitively with nothing normalised, and either ends there or continues with "/", "?",
 * "#" or ":". An entry that reaches into the URL's authority (a scheme, "://" and at least
 * one byte more) does not match a URL whose user information (the authority up to its last
 * "@") reaches past the entry: {@code https://app.example.com} does not admit {@code
 * https://app.example.com:x@evil.example/}, a page of evil.example. An entry made of a scheme
 * alone ({@code https}) admits any authority, user information included.
 *
 * <p>Immutable and safe to share between threads.
 */
public final class OriginAllowlist {
  private final List<String> entries;
  private final List<byte[]> entryBytes;

  /** The entries in order; the first that matches decides. */
  public OriginAllowlist(List<String> entries) {
    final List<String> copy = new ArrayList<>(entries.size());
    final List<byte[]> bytes = new ArrayList<>(entries.size());
    for (String entry : entries) {
      copy.add(entry);
      bytes.add(Utf8.encode(entry));
    }
    this.entries = Collections.unmodifiableList(copy);
    this.entryBytes = bytes;
  }

  public static OriginAllowlist of(String... entries) {
    return new OriginAllowlist(List.of(entries));
  }

  /** The entries, in order, as given. */
  public List<String> entries() {
    return entries;
  }

  /**
   * Whether an entry matches the URL. An empty list matches nothing (while the renderer,
   * with an empty list, bridges every page: send a list, or the check refuses everything).
   */
  public boolean allows(String url) {
    final byte[] urlBytes = Utf8.encode(url);
    for (byte[] entry : entryBytes) {
      if (matches(entry, urlBytes)) return true;
    }
    return false;
  }

  /** One entry against one URL. */
  public static boolean entryMatches(String entry, String url) {
    return matches(Utf8.encode(entry), Utf8.encode(url));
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
