package org.quellyn.zelbridge;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;

/** The renderer's matching rules, row for row, the user-information rule included. */
class OriginAllowlistTest {
  private record Match(String why, String entry, String url, boolean matches) {}

  // User information next to what stays allowed, so the refusal is seen not to spill over.
  private static final List<Match> USER_INFORMATION = List.of(
      new Match("the entry's host as the user name, port-like password",
          "https://app.example.com", "https://app.example.com:x@evil.example/", false),
      new Match("the entry's host as the user name, bare password",
          "https://app.example.com", "https://app.example.com:@evil.example", false),
      new Match("several @, the last one counts",
          "https://app.example.com", "https://app.example.com:a@b@evil.example/path", false),
      new Match("user information ending in a query",
          "https://app.example.com", "https://app.example.com:x@evil.example?q", false),
      new Match("user information ending in a fragment",
          "https://app.example.com", "https://app.example.com:x@evil.example#f", false),
      new Match("user information after a port-like entry",
          "https://app.example.com:443", "https://app.example.com:443:x@evil.example/", false),
      new Match("an entry with user information, more user information after it",
          "https://user@app.example.com", "https://user@app.example.com:x@evil.example/", false),
      new Match("an entry reaching one byte into the authority",
          "https://a", "https://a:x@evil.example/", false),
      new Match("any port", "https://app.example.com", "https://app.example.com:8443/", true),
      new Match("port and path", "https://app.example.com", "https://app.example.com:8443/a/b", true),
      new Match("@ in the path", "https://app.example.com", "https://app.example.com/u@v", true),
      new Match("@ in the query", "https://app.example.com", "https://app.example.com?mail=a@b", true),
      new Match("@ in the fragment",
          "https://app.example.com", "https://app.example.com#x@evil.example", true),
      new Match("@ after a port, inside the path",
          "https://app.example.com", "https://app.example.com:8443/x@evil.example", true),
      new Match("an entry that holds the user information itself",
          "https://user@app.example.com", "https://user@app.example.com/path", true),
      new Match("a longer prefix with a path",
          "https://app.example.com/app", "https://app.example.com/app/x", true),
      new Match("a longer prefix with a path, @ further on",
          "https://app.example.com/app", "https://app.example.com/app?to=a@b", true),
      new Match("a scheme-only entry", "https", "https://anything.example/", true),
      new Match("a scheme-only entry with its colon", "https:", "https://anything.example/", true),
      // An entry that does not reach into the authority names no host to hide.
      new Match("a scheme-only entry admits user information", "https",
          "https://user@anything.example/", true),
      new Match("a scheme and colon admit user information", "https:",
          "https://user:pw@anything.example/", true),
      new Match("scheme and // alone: the next byte is no delimiter", "https://",
          "https://user@anything.example/", false),
      new Match("a URL without an authority keeps its @", "mailto", "mailto:someone@example.com", true));

  private static final List<Match> PREFIX = List.of(
      new Match("exactly the entry", "https://app.example.com", "https://app.example.com", true),
      new Match("path", "https://app.example.com", "https://app.example.com/index.html", true),
      new Match("query", "https://app.example.com", "https://app.example.com?x=1", true),
      new Match("fragment", "https://app.example.com", "https://app.example.com#top", true),
      new Match("host extended by another label",
          "https://app.example.com", "https://app.example.com.evil.example/", false),
      new Match("host extended by letters",
          "https://app.example.com", "https://app.example.community/", false),
      new Match("host in capitals in the entry", "https://APP.example.com", "https://app.example.com/", false),
      new Match("scheme in capitals in the URL", "https://app.example.com", "HTTPS://app.example.com/", false),
      new Match("entry longer than the URL", "https://app.example.com/", "https://app.example.com", false),
      new Match("another scheme", "https://app.example.com", "http://app.example.com/", false),
      new Match("no default port removal", "https://app.example.com:443", "https://app.example.com/", false),
      new Match("entry ending in a slash, then the end",
          "https://app.example.com/", "https://app.example.com/", true),
      new Match("entry ending in a slash, then a query",
          "https://app.example.com/", "https://app.example.com/?q", true),
      new Match("entry ending in a slash, then a path segment",
          "https://app.example.com/", "https://app.example.com/index.html", false),
      new Match("a path entry, the next segment merely begins the same",
          "https://app.example.com/app", "https://app.example.com/application", false),
      new Match("no decoding", "https://app.example.com/a b", "https://app.example.com/a%20b", false),
      new Match("empty entry, empty URL", "", "", true),
      new Match("empty entry, a URL beginning with a delimiter", "", "/path", true),
      new Match("empty entry, an ordinary URL", "", "https://app.example.com/", false),
      new Match("empty URL, non-empty entry", "https://app.example.com", "", false),
      new Match("non-ASCII compared as UTF-8 bytes",
          "https://b\u00fccher.example", "https://b\u00fccher.example/x", true),
      new Match("non-ASCII differing in one byte",
          "https://b\u00fccher.example", "https://b\u00fdcher.example/x", false));

  @Test
  void userInformationIsRefusedWhereItHidesTheEntrysHost() {
    check(USER_INFORMATION);
  }

  @Test
  void anEntryIsAPrefixFollowedByADelimiterOrTheEnd() {
    check(PREFIX);
  }

  private static void check(List<Match> table) {
    final List<String> wrong = new ArrayList<>();
    for (Match m : table) {
      if (OriginAllowlist.entryMatches(m.entry(), m.url()) != m.matches()) {
        wrong.add(m.why() + ": entry \"" + m.entry() + "\", url \"" + m.url() + "\"");
      }
      // Through a list too, where the list takes the entry.
      if (OriginAllowlist.problemOf(m.entry()) == null
          && OriginAllowlist.of(m.entry()).allows(m.url()) != m.matches()) {
        wrong.add("through a list: " + m.why());
      }
    }
    assertEquals(List.of(), wrong);
  }

  @Test
  void theFirstMatchingEntryInOrderDecides() {
    final OriginAllowlist list = OriginAllowlist.of("https://a.example", "https://b.example:8080");
    assertTrue(list.allows("https://b.example:8080/x"));
    assertTrue(list.allows("https://a.example"));
    assertFalse(list.allows(""));
    assertFalse(list.allows("https://b.example/"));
    assertFalse(list.allows("https://a.example:x@evil.example/"));
  }

  @Test
  void anEmptyListMatchesNothingAndTheEntriesStayAsGiven() {
    assertFalse(OriginAllowlist.of().allows("https://app.example.com/"));
    assertFalse(OriginAllowlist.of().allows(""));
    final List<String> entries = new ArrayList<>(List.of("https://a.example"));
    final OriginAllowlist list = new OriginAllowlist(entries);
    entries.set(0, "https://evil.example");
    assertEquals(List.of("https://a.example"), list.entries());
    assertFalse(list.allows("https://evil.example/"));
    assertThrows(UnsupportedOperationException.class, () -> list.entries().add("x"));
  }

  private record Refused(String why, String entry, String problem) {}

  @Test
  void entriesThatCanNeverAdmitTheirPagesAreReportedWhenTheListIsMade() {
    final List<Refused> refused = List.of(
        new Refused("capitals in the host", "https://App.example.com", "capitals in the host"),
        new Refused("capitals in the scheme", "HTTPS://app.example.com", "capitals in the scheme"),
        new Refused("a capital scheme alone", "File:", "capitals in the scheme"),
        new Refused("a capital host after user information", "https://user@APP.example.com",
            "capitals in the host"),
        new Refused("a host Chromium shows in punycode", "https://b\u00fccher.example", "not ASCII"),
        new Refused("a trailing slash refuses the pages below it", "https://app.example.com/", "ends with"),
        new Refused("a path with a trailing slash", "https://app.example.com/app/", "ends with"),
        new Refused("the empty entry", "", "empty entry"));
    for (Refused r : refused) {
      final IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
          () -> OriginAllowlist.of("https://fine.example", r.entry()), r.why());
      assertTrue(e.getMessage().contains(r.problem()), r.why() + ": " + e.getMessage());
      assertFalse(e.getMessage().contains("fine.example"), "only the useless entry is named");
    }
    final IllegalArgumentException both = assertThrows(IllegalArgumentException.class,
        () -> OriginAllowlist.of("HTTPS://a.example", "https://b.example/"));
    assertTrue(both.getMessage().contains("HTTPS://a.example") && both.getMessage().contains("b.example/"),
        "every useless entry at once: " + both.getMessage());
    // Accepted: what Chromium shows, capitals in a path or query included.
    for (String fine : List.of("https://app.example.com", "https://xn--bcher-kva.example",
        "https://app.example.com:8443", "https://app.example.com/App", "https", "file:",
        "https://[::1]:8443", "zeltest://app")) {
      assertEquals(List.of(fine), OriginAllowlist.of(fine).entries(), fine);
    }
  }

  private record NeverShown(String why, String entry, List<String> urlsMeant, String problem) {}

  @Test
  void entriesWrittenAsChromiumNeverShowsAUrlAreReportedToo() {
    // Chromium drops a scheme's default port and an empty port, writes ports and IPv6
    // addresses in one form only, and percent-encodes what is not ASCII: an entry written
    // otherwise matches none of the URLs it names.
    final List<NeverShown> table = List.of(
        new NeverShown("the https default port written out", "https://app.example.com:443",
            List.of("https://app.example.com/", "https://app.example.com/index.html"),
            "default port of https"),
        new NeverShown("the http default port written out", "http://localhost:80",
            List.of("http://localhost/", "http://localhost/app"), "default port of http"),
        new NeverShown("the default port before a path", "https://app.example.com:443/app",
            List.of("https://app.example.com/app"), "default port of https"),
        new NeverShown("an empty port, meant as every port", "http://localhost:",
            List.of("http://localhost/", "http://localhost:5173/", "http://localhost:3000/x"),
            "empty port"),
        new NeverShown("a port with a leading zero", "http://localhost:08080",
            List.of("http://localhost:8080/"), "as 8080"),
        new NeverShown("a wildcard meant as every port", "http://localhost:*",
            List.of("http://localhost:5173/"), "not a number"),
        new NeverShown("a port above the largest", "http://localhost:65536",
            List.of(), "above 65535"),
        new NeverShown("an IPv6 address written out in full", "http://[0:0:0:0:0:0:0:1]:8080",
            List.of("http://[::1]:8080/"), "as [::1]"),
        new NeverShown("an IPv6 address in capitals", "http://[::ABCD]",
            List.of("http://[::abcd]/"), "as [::abcd]"),
        new NeverShown("brackets around no address", "http://[zz]:8080", List.of(),
            "no IPv6 address"),
        new NeverShown("a path that is not ASCII", "https://app.example.com/caf\u00e9",
            List.of("https://app.example.com/caf%C3%A9", "https://app.example.com/caf%C3%A9/menu"),
            "\"https://app.example.com/caf%C3%A9\""),
        new NeverShown("a query that is not ASCII", "https://app.example.com/?q=\u00fc",
            List.of("https://app.example.com/?q=%C3%BC"), "not ASCII"),
        new NeverShown("a space in the path", "https://app.example.com/my app",
            List.of("https://app.example.com/my%20app"), "space or control"),
        new NeverShown("a tab that Chromium removes", "https://app.example.com/a\tb",
            List.of("https://app.example.com/ab"), "space or control"));
    final List<String> wrong = new ArrayList<>();
    for (NeverShown n : table) {
      for (String url : n.urlsMeant()) {
        assertFalse(OriginAllowlist.entryMatches(n.entry(), url), n.why() + ": " + url);
      }
      try {
        OriginAllowlist.of(n.entry());
        wrong.add(n.why() + ": accepted silently: " + n.entry());
      } catch (IllegalArgumentException expected) {
        // Reported when the list is made, with why.
        if (!expected.getMessage().contains(n.problem())) {
          wrong.add(n.why() + ": " + expected.getMessage());
        }
      }
    }
    assertEquals(List.of(), wrong, "entries that admit none of their pages");
    // What Chromium does show is accepted, ports and addresses included.
    for (String fine : List.of("https://app.example.com:8443", "http://localhost:5173/app",
        "http://localhost:0", "ftp://files.example:2121", "https://[2001:db8::1]:8443",
        "http://[::ffff:c0a8:1]", "https://app.example.com/caf%C3%A9", "wss://app.example.com:80",
        "mailto:someone@example.com", "https://user@app.example.com:8443/x?y#z")) {
      assertEquals(List.of(fine), OriginAllowlist.of(fine).entries(), fine);
    }
  }

  private record Address(String written, String shown) {}

  @Test
  void exactOriginsTakeAnIpv6AddressInAnyFormAndNothingElseInBrackets() {
    for (String notAnOrigin : List.of("http://[]", "http://[zz]", "http://[::1", "http://[:::1]",
        "http://[1:2:3:4:5:6:7:8:9]", "http://[1:2:3:4:5:6:7]", "http://[1::2::3]",
        "http://[12345::1]", "http://[::1%25eth0]", "http://[1.2.3.4]", "http://[::1.2.3]",
        "http://[::01.2.3.4]", "http://[::256.0.0.1]", "http://[1:2:3:4:5:6:7:1.2.3.4]",
        "http://[::1]x", "http://[::1]:", "http://[::1:]")) {
      assertThrows(IllegalArgumentException.class, () -> ExactOrigins.of(notAnOrigin), notAnOrigin);
    }
    final List<Address> forms = List.of(
        new Address("[::1]", "[::1]"),
        new Address("[0:0:0:0:0:0:0:1]", "[::1]"),
        new Address("[::]", "[::]"),
        new Address("[1::]", "[1::]"),
        new Address("[2001:DB8::0001]", "[2001:db8::1]"),
        new Address("[1:0:0:2:0:0:0:3]", "[1:0:0:2::3]"),     // the longest run of zeros
        new Address("[1:0:0:2:0:0:3:4]", "[1::2:0:0:3:4]"),   // the first of two as long
        new Address("[1:2:3:4:5:6:0:8]", "[1:2:3:4:5:6:0:8]"),  // one zero alone stays
        new Address("[::ffff:192.168.0.1]", "[::ffff:c0a8:1]"),
        new Address("[1:2:3:4:5:6:1.2.3.4]", "[1:2:3:4:5:6:102:304]"));
    for (Address a : forms) {
      final ExactOrigins origins = ExactOrigins.of("http://" + a.written() + ":8080");
      assertEquals(List.of("http://" + a.shown() + ":8080"), origins.entries(), a.written());
      assertTrue(origins.allows("http://" + a.shown() + ":8080/x"), a.written());
      assertFalse(origins.allows("http://" + a.shown() + ":8081/x"), a.written());
    }
  }

  @Test
  void noUrlAtAllIsNotAllowed() {
    assertFalse(OriginAllowlist.of("https").allows(null));
    assertFalse(ExactOrigins.of("https://app.example.com").allows(null));
  }

  private record Exact(String why, String url, boolean allowed) {}

  @Test
  void exactOriginsAdmitOneSchemeHostAndPortEach() {
    final ExactOrigins origins = ExactOrigins.of("https://app.example.com", "http://localhost:5173",
        "zeltest://app", "http://[::1]:8080");
    final List<Exact> table = List.of(
        new Exact("the origin itself", "https://app.example.com", true),
        new Exact("a path, a query, a fragment", "https://app.example.com/a/b?q=1#f", true),
        new Exact("its default port written out", "https://app.example.com:443/", true),
        new Exact("another port of the same host", "https://app.example.com:8443/", false),
        new Exact("another scheme", "http://app.example.com/", false),
        new Exact("a host that begins with it", "https://app.example.com.evil.example/", false),
        new Exact("the host only as user information", "https://app.example.com:x@evil.example/", false),
        new Exact("user information is no part of the origin", "https://user@app.example.com/", true),
        new Exact("the development server", "http://localhost:5173/index.html", true),
        new Exact("another local server", "http://localhost:3000/", false),
        new Exact("localhost on the default port", "http://localhost/", false),
        new Exact("a custom standard scheme", "zeltest://app/page.html", true),
        new Exact("another host of it", "zeltest://other/", false),
        new Exact("an IPv6 address", "http://[::1]:8080/x", true),
        new Exact("another IPv6 address", "http://[::2]:8080/x", false),
        new Exact("a file", "file:///C:/app/index.html", false),
        new Exact("a network share", "file://server/share/index.html", false),
        new Exact("about:blank", "about:blank", false),
        new Exact("data:", "data:text/html,hi", false),
        new Exact("the empty URL of a reload", "", false),
        new Exact("capitals Chromium never shows", "https://APP.example.com/", false),
        new Exact("a port that is no number", "https://app.example.com:x/", false));
    final List<String> wrong = new ArrayList<>();
    for (Exact e : table) {
      if (origins.allows(e.url()) != e.allowed()) wrong.add(e.why() + ": " + e.url());
    }
    assertEquals(List.of(), wrong);
    assertEquals(List.of("https://app.example.com", "http://localhost:5173", "zeltest://app",
        "http://[::1]:8080"), origins.entries());
    assertEquals(List.of("https://app.example.com"), ExactOrigins.of("https://app.example.com:443").entries(),
        "the default port left out, as Chromium shows it");
  }

  @Test
  void exactOriginsAreOnlySchemeHostAndPort() {
    for (String notAnOrigin : List.of("https://app.example.com/", "https://app.example.com/app",
        "https://App.example.com", "HTTPS://app.example.com", "https://user@app.example.com",
        "https://app.example.com?x", "https://b\u00fccher.example", "https://app.example.com:0",
        "https://app.example.com:70000", "https://", "https", "file:///", "app.example.com", "")) {
      assertThrows(IllegalArgumentException.class, () -> ExactOrigins.of(notAnOrigin), notAnOrigin);
    }
  }
}
