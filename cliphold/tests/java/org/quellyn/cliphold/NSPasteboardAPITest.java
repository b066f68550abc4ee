package org.quellyn.cliphold;

import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Base64;
import java.util.EnumMap;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.condition.EnabledOnOs;
import org.junit.jupiter.api.condition.OS;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * Runs against a real pasteboard: on Linux the GNUstep pasteboard server that the test script
 * starts with a private TEMP, on macOS the general pasteboard. Every case that expects an
 * empty read first reads back a text it wrote: without a server every read is empty, and
 * such a case would pass for the wrong reason.
 */
class NSPasteboardAPITest {
  private static final int FILE_URL = NSPasteboardAPI.TYPE_FILE_URL;
  private static final int STRING = NSPasteboardAPI.TYPE_STRING;
  /** Written before the write under test, so that what is left of it would show. */
  private static final String EARLIER_TEXT = "written earlier 🍂 0x5eed";

  /** The pasteboard types the library deals in, as the probe names them by the platform's constants. */
  enum Role {
    STRING("string"), // NSPasteboardTypeString
    FILE_URL("file-url"), // NSPasteboardTypeFileURL
    FILENAMES("filenames"); // NSFilenamesPboardType, the legacy list of file names

    final String probeName;

    Role(String probeName) {
      this.probeName = probeName;
    }
  }

  private static void writeConfirmed(String text) {
    NSPasteboardAPI.writeClipboardString(text);
    assertEquals(text, NSPasteboardAPI.getClipboardContent(STRING), "no pasteboard server answers");
  }

  private static String fileUrl(String path) {
    return "file://" + path;
  }

  @Test
  @EnabledOnOs(value = OS.LINUX, disabledReason = "GNUstep's pasteboard server is on Linux only")
  void theServerStartedForTheTestsAnswers() throws IOException {
    String temp = System.getenv("TEMP");
    assertTrue(temp != null && !temp.isEmpty(), "the test script sets TEMP for the server and the tests");
    String serverName = Base64.getEncoder().encodeToString("GNUstepGSPasteboardServer".getBytes(StandardCharsets.US_ASCII));
    Path registered = Paths.get(temp, "NSMessagePort", "names", serverName);
    assertTrue(Files.exists(registered), "gpbs is registered under " + registered);
    writeConfirmed("server check");
  }

  static Stream<Arguments> texts() {
    return Stream.of(
        Arguments.of("three letters", "abc"),
        Arguments.of("accents and CJK", "Grüße, 日本語"),
        Arguments.of("emoji alone", "😀"),
        Arguments.of("supplementary characters inside text, last at the end", "a😀b𝄞"),
        Arguments.of("embedded NUL", "a\u0000b"),
        Arguments.of("line breaks and tabs", "line 1\nline 2\r\n\tend"),
        Arguments.of("long text with emoji", "ab😀".repeat(20000)));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("texts")
  void textRoundTripsExactly(String name, String text) {
    writeConfirmed("previous");
    NSPasteboardAPI.writeClipboardString(text);
    assertEquals(text, NSPasteboardAPI.getClipboardContent(STRING));
  }

  @Test
  void fileUrlReadsOnlyAfterAFileUrlWrite() {
    writeConfirmed("abc");
    assertEquals("", NSPasteboardAPI.getClipboardContent(FILE_URL));

    NSPasteboardAPI.writeClipboardFileURL("/tmp/cliphold/a.txt");
    assertEquals(fileUrl("/tmp/cliphold/a.txt"), NSPasteboardAPI.getClipboardContent(FILE_URL));

    writeConfirmed("abc");
    assertEquals("", NSPasteboardAPI.getClipboardContent(FILE_URL), "the text write cleared the URL");
    Probe.assertHolds(Map.of(Role.STRING, "abc"), "/tmp/cliphold/a.txt");
  }

  @Test
  void codesOtherThanFileUrlAndStringReadNothing() {
    int[] otherCodes = {0, 1, 2, 4, 7, 9, -1, Integer.MAX_VALUE, Integer.MIN_VALUE};
    writeConfirmed("abc");
    for (int code : otherCodes) assertEquals("", NSPasteboardAPI.getClipboardContent(code), "code " + code);

    NSPasteboardAPI.writeClipboardFileURL("/tmp/a");
    assertEquals(fileUrl("/tmp/a"), NSPasteboardAPI.getClipboardContent(FILE_URL));
    for (int code : otherCodes) assertEquals("", NSPasteboardAPI.getClipboardContent(code), "code " + code);
  }

  @Test
  void theEmptyStringIsWrittenNotMerelyCleared() {
    writeConfirmed(EARLIER_TEXT);
    NSPasteboardAPI.writeClipboardString("");
    assertEquals("", NSPasteboardAPI.getClipboardContent(STRING));
    Probe.assertHolds(Map.of(Role.STRING, ""), EARLIER_TEXT);

    NSPasteboardAPI.clearContent();
    Probe.assertHolds(Map.of()); // a clear leaves no string behind, not even the empty one
  }

  @Test
  void clearThenReadGivesTheEmptyString() {
    writeConfirmed("abc");
    NSPasteboardAPI.clearContent();
    assertEquals("", NSPasteboardAPI.getClipboardContent(STRING));

    NSPasteboardAPI.writeClipboardFileURL("/tmp/a");
    assertEquals(fileUrl("/tmp/a"), NSPasteboardAPI.getClipboardContent(FILE_URL));
    NSPasteboardAPI.clearContent();
    assertEquals("", NSPasteboardAPI.getClipboardContent(FILE_URL));
  }

  @Test
  void severalPathsGoInOneWriteInTheCallersOrder() {
    writeConfirmed(EARLIER_TEXT);
    NSPasteboardAPI.writeClipboardFilesURL(new String[] {"/tmp/first", "/tmp/second"});
    assertEquals(fileUrl("/tmp/first"), NSPasteboardAPI.getClipboardContent(FILE_URL));
    assertEquals("", NSPasteboardAPI.getClipboardContent(STRING), "the write cleared the text");
    Probe.assertHolds(Map.of(Role.FILE_URL, fileUrl("/tmp/first"), Role.FILENAMES, List.of("/tmp/first", "/tmp/second")),
        EARLIER_TEXT);

    NSPasteboardAPI.writeClipboardFilesURL(new String[] {"/tmp/second", "/tmp/first"});
    assertEquals(fileUrl("/tmp/second"), NSPasteboardAPI.getClipboardContent(FILE_URL));
    Probe.assertHolds(Map.of(Role.FILE_URL, fileUrl("/tmp/second"), Role.FILENAMES, List.of("/tmp/second", "/tmp/first")));
  }

  @Test
  void anEmptyPathListClearsAndWritesNothing() {
    writeConfirmed(EARLIER_TEXT);
    NSPasteboardAPI.writeClipboardFilesURL(new String[0]);
    assertEquals("", NSPasteboardAPI.getClipboardContent(STRING));
    Probe.assertHolds(Map.of(), EARLIER_TEXT);
  }

  @ParameterizedTest
  @ValueSource(strings = {"/tmp/with space/a.txt", "/tmp/日本/Grüße.txt", "/tmp/😀/𝄞.txt"})
  void pathsRoundTripExactly(String path) {
    NSPasteboardAPI.writeClipboardFileURL(path);
    String url = NSPasteboardAPI.getClipboardContent(FILE_URL);
    assertTrue(url.startsWith("file:///"), url);
    assertEquals(path, URI.create(url).getPath());

    NSPasteboardAPI.writeClipboardFilesURL(new String[] {path, "/tmp/next"});
    assertEquals(path, URI.create(NSPasteboardAPI.getClipboardContent(FILE_URL)).getPath());
    assertEquals(List.of(path, "/tmp/next"), Probe.filenames());
  }

  @Test
  void aRelativePathIsResolvedAgainstTheCurrentDirectory() {
    String cwd = System.getProperty("user.dir");
    NSPasteboardAPI.writeClipboardFileURL("relative dir/a.txt");
    assertEquals(Paths.get(cwd, "relative dir", "a.txt").toString(),
        URI.create(NSPasteboardAPI.getClipboardContent(FILE_URL)).getPath());

    NSPasteboardAPI.writeClipboardFilesURL(new String[] {"b.txt", "/tmp/c.txt"});
    assertEquals(List.of(Paths.get(cwd, "b.txt").toString(), "/tmp/c.txt"), Probe.filenames());
  }

  static Stream<Arguments> inputsThatWriteNothing() {
    return Stream.of(
        Arguments.of("null text", (Executable) () -> NSPasteboardAPI.writeClipboardString(null)),
        Arguments.of("null path", (Executable) () -> NSPasteboardAPI.writeClipboardFileURL(null)),
        Arguments.of("null path array", (Executable) () -> NSPasteboardAPI.writeClipboardFilesURL(null)),
        Arguments.of("null element after a good one",
            (Executable) () -> NSPasteboardAPI.writeClipboardFilesURL(new String[] {"/tmp/a", null})),
        Arguments.of("text ending in a lone high surrogate",
            (Executable) () -> NSPasteboardAPI.writeClipboardString("a\uD83D")),
        Arguments.of("text starting with a lone low surrogate",
            (Executable) () -> NSPasteboardAPI.writeClipboardString("\uDE00b")),
        Arguments.of("path with a lone surrogate",
            (Executable) () -> NSPasteboardAPI.writeClipboardFileURL("/tmp/\uD83D")),
        Arguments.of("path list with a lone surrogate in its last element",
            (Executable) () -> NSPasteboardAPI.writeClipboardFilesURL(new String[] {"/tmp/a", "/tmp/\uDE00"})));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("inputsThatWriteNothing")
  void badInputWritesNothingAndRaisesNothing(String name, Executable write) {
    writeConfirmed("kept");
    assertDoesNotThrow(write);
    assertEquals("kept", NSPasteboardAPI.getClipboardContent(STRING));
  }

  @Test
  void aSecondProcessSeesWhatThisOneWrote() {
    String mine = "from the first JVM 😀";
    NSPasteboardAPI.writeClipboardString(mine);
    assertEquals(mine, PasteboardPeer.Hex.text(Peer.run("read", String.valueOf(STRING)).trim()));
    Probe.assertHolds(Map.of(Role.STRING, mine)); // and so does a native client

    String theirs = "from the second JVM 𝄞";
    Peer.run("write", PasteboardPeer.Hex.of(theirs));
    assertEquals(theirs, NSPasteboardAPI.getClipboardContent(STRING));
  }

  @Test
  void callsFromAThreadWithoutPoolPrintNothing() {
    // GNUstep complains on the error stream about every object autoreleased without a
    // pool; the library itself prints nothing, so the stream must stay empty.
    Peer.run("all-calls-on-new-thread");
    writeConfirmed("after the peer");
  }

  @Test
  void eightThreadsWritingAtOnceReadOnlyWholeWrites() {
    // In a second JVM, so that a crash fails this test alone and leaves the others running.
    Processes.Result result = Peer.finish("threads");
    assertTrue(result.exitCode == 0 && result.err.isEmpty(),
        "the JVM of the writing threads ended with exit code " + result.exitCode + "\n" + result.excerpt());

    Set<String> texts = new HashSet<>();
    Set<String> paths = new HashSet<>();
    for (int t = 0; t < PasteboardPeer.THREADS; ++t) {
      for (int round = 0; round < PasteboardPeer.ROUNDS; ++round) {
        texts.add(PasteboardPeer.threadText(t, round));
        paths.add(PasteboardPeer.threadPath(t, round));
      }
    }
    Map<String, List<String>> reads = new LinkedHashMap<>();
    for (String line : result.out.split("\n")) {
      if (line.isEmpty()) continue;
      String[] kindAndHex = line.split(" ", -1);
      assertEquals(2, kindAndHex.length, line);
      reads.computeIfAbsent(kindAndHex[0], kind -> new ArrayList<>()).add(PasteboardPeer.Hex.text(kindAndHex[1]));
    }
    int each = PasteboardPeer.THREADS * PasteboardPeer.ROUNDS;
    assertEquals(each, reads.getOrDefault("T", List.of()).size(), "text reads");
    assertEquals(each, reads.getOrDefault("U", List.of()).size(), "file URL reads");
    // Another thread's file URL write may come between a write and its read: then the text
    // reads empty. Anything else is a text some thread wrote, whole.
    for (String text : reads.get("T")) {
      assertTrue(text.isEmpty() || texts.contains(text), "a text no thread wrote: " + text);
    }
    for (String url : reads.get("U")) {
      assertTrue(url.isEmpty() || (url.startsWith("file:///") && paths.contains(URI.create(url).getPath())),
          "a file URL no thread wrote: " + url);
    }
    assertEquals(List.of(PasteboardPeer.MAIN_TEXT), reads.get("M"), "the main thread's text afterwards");
    assertEquals(List.of(PasteboardPeer.MAIN_PATH), List.of(URI.create(reads.get("MU").get(0)).getPath()),
        "the main thread's file URL afterwards");
  }

  @Test
  void fileUrlWriteLeavesOnlyTheFileUrlTypes() {
    writeConfirmed(EARLIER_TEXT);
    NSPasteboardAPI.writeClipboardFileURL("/tmp/a b");
    Probe.assertHolds(Map.of(Role.FILE_URL, "file:///tmp/a%20b", Role.FILENAMES, List.of("/tmp/a b")), EARLIER_TEXT);
  }

  /** Second processes on the same pasteboard: on GNUstep started with the same TEMP, so the same server. */
  private static final class Processes {
    static final class Result {
      final int exitCode;
      final String out;
      final String err;

      Result(int exitCode, String out, String err) {
        this.exitCode = exitCode;
        this.out = out;
        this.err = err;
      }

      /** The error output and the start of the output, enough to show a JVM crash report. */
      String excerpt() {
        return "error output:\n" + err + "\noutput:\n" + out.substring(0, Math.min(out.length(), 4000));
      }
    }

    /** Runs a command to its end; its output, after checking it succeeded and printed no error. */
    static String run(List<String> command) {
      Result result = finish(command);
      assertEquals("", result.err, "error output of " + command);
      assertEquals(0, result.exitCode, "exit code of " + command);
      return result.out;
    }

    /** Runs a command to its end, whatever its end. */
    static Result finish(List<String> command) {
      try {
        Process process = new ProcessBuilder(command).start();
        process.getOutputStream().close();
        CompletableFuture<String> out = readAll(process.getInputStream());
        CompletableFuture<String> err = readAll(process.getErrorStream());
        if (!process.waitFor(120, TimeUnit.SECONDS)) {
          // A hung client must not outlive the test run and its pasteboard server.
          process.destroyForcibly().waitFor();
          throw new AssertionError("still running: " + command);
        }
        return new Result(process.exitValue(), out.get(), err.get());
      } catch (Exception e) {
        throw new AssertionError("could not run " + command, e);
      }
    }

    private static CompletableFuture<String> readAll(InputStream stream) {
      return CompletableFuture.supplyAsync(() -> {
        try (InputStream in = stream) {
          ByteArrayOutputStream bytes = new ByteArrayOutputStream();
          in.transferTo(bytes);
          return bytes.toString(StandardCharsets.UTF_8);
        } catch (IOException e) {
          throw new RuntimeException(e);
        }
      });
    }
  }

  /** A second JVM that uses the library. */
  private static final class Peer {
    static String run(String... args) {
      return Processes.run(command(args));
    }

    static Processes.Result finish(String... args) {
      return Processes.finish(command(args));
    }

    private static List<String> command(String... args) {
      List<String> command = new ArrayList<>(List.of(
          Paths.get(System.getProperty("java.home"), "bin", "java").toString(),
          "-cp", System.getProperty("cliphold.classpath"),
          "-Djava.library.path=" + System.getProperty("java.library.path"),
          // A crash report goes with the test's TEMP, not into the build directory.
          "-XX:ErrorFile=" + Paths.get(System.getenv("TEMP"), "hs_err_pid%p.log")));
      // From JDK 24 on, loading a JNI library warns on stderr unless native access is granted,
      // as a host does for the class's module.
      if (Runtime.version().feature() >= 22) command.add("--enable-native-access=ALL-UNNAMED");
      command.add(PasteboardPeer.class.getName());
      command.addAll(Arrays.asList(args));
      return command;
    }
  }

  /**
   * A native client of the pasteboard that tells what it holds: what a reader gets asking by
   * each of the platform's constants, and every type the pasteboard lists with its value.
   */
  private static final class Probe {
    // GNUstep's pasteboard lists exactly the types written. macOS's may list more beside them:
    // legacy names of the same data and types of its own, which the tests do not depend on.
    private static final boolean EXACT_TYPES = !OS.MAC.isCurrentOs();

    /** One type the pasteboard lists; role null for a type that is none of the three. */
    private static final class Listed {
      final String name;
      final Role role;
      final Object value;

      Listed(String name, Role role, Object value) {
        this.name = name;
        this.role = role;
        this.value = value;
      }

      @Override
      public String toString() {
        return name + " (" + (role == null ? "other" : role.probeName) + ") = " + value;
      }
    }

    private static final class Snapshot {
      final Map<Role, Object> reads = new EnumMap<>(Role.class);
      final List<Listed> listed = new ArrayList<>();

      @Override
      public String toString() {
        return "reads " + reads + ", listed types " + listed;
      }
    }

    /**
     * Checks what the pasteboard holds: for each role the value written, a String or, for
     * the file names, a List; nothing for a role not written; and no listed type holding any
     * of the earlier values, those of writes before this one. On GNUstep the listed types are
     * exactly the ones written, each once.
     */
    static void assertHolds(Map<Role, Object> written, String... earlier) {
      Snapshot snapshot = take();
      String seen = "the pasteboard holds " + snapshot;
      for (Role role : Role.values()) {
        Object expected = written.get(role);
        assertEquals(expected, snapshot.reads.get(role), "read by the " + role.probeName + " constant; " + seen);
        List<Object> listedValues = new ArrayList<>();
        for (Listed type : snapshot.listed) {
          if (type.role == role) listedValues.add(type.value);
        }
        if (expected == null) {
          assertEquals(List.of(), listedValues, "listed types of role " + role.probeName + "; " + seen);
        } else if (role != Role.FILENAMES || !listedValues.isEmpty()) {
          // The types the library wrote are listed; macOS may derive the legacy file-name
          // list on reading without listing it.
          assertEquals(List.of(expected), listedValues, "listed types of role " + role.probeName + "; " + seen);
        }
      }
      for (String left : earlier) {
        for (Listed type : snapshot.listed) {
          assertFalse(textsOf(type.value).stream().anyMatch(text -> text.contains(left)),
              "an earlier write's " + left + " is left; " + seen);
        }
      }
      if (EXACT_TYPES) {
        Map<Role, Object> listed = new EnumMap<>(Role.class);
        for (Listed type : snapshot.listed) {
          assertTrue(type.role != null && !listed.containsKey(type.role), "a type not written, or twice; " + seen);
          listed.put(type.role, type.value);
        }
        assertEquals(written, listed, seen);
      }
    }

    /** The paths of the file-name list, every one of the last write in order. */
    static List<String> filenames() {
      Object list = take().reads.get(Role.FILENAMES);
      assertTrue(list instanceof List, "the pasteboard holds file names: " + list);
      List<String> paths = new ArrayList<>();
      for (Object path : (List<?>) list) paths.add((String) path);
      return paths;
    }

    private static List<String> textsOf(Object value) {
      if (value == null) return List.of();
      if (value instanceof List) {
        List<String> texts = new ArrayList<>();
        for (Object text : (List<?>) value) texts.add((String) text);
        return texts;
      }
      return List.of((String) value);
    }

    private static Snapshot take() {
      Snapshot snapshot = new Snapshot();
      for (String line : Processes.run(List.of(System.getProperty("cliphold.probe"))).split("\n")) {
        if (line.isEmpty()) continue;
        String[] fields = line.split("\t", -1);
        if (fields[0].equals("read")) {
          assertEquals(3, fields.length, line);
          Role role = role(fields[1]);
          assertTrue(role != null && !snapshot.reads.containsKey(role), line);
          snapshot.reads.put(role, decode(fields[2]));
        } else {
          assertEquals(List.of("type", 4), List.of(fields[0], fields.length), line);
          snapshot.listed.add(new Listed(PasteboardPeer.Hex.text(fields[1]), role(fields[2]), decode(fields[3])));
        }
      }
      assertEquals(Role.values().length, snapshot.reads.size(), "reads by every role");
      return snapshot;
    }

    private static Role role(String probeName) {
      for (Role role : Role.values()) {
        if (role.probeName.equals(probeName)) return role;
      }
      assertEquals("other", probeName, "a role the probe names");
      return null;
    }

    /** "nil", hexadecimal UTF-8, or "[" hexadecimal paths joined by "," "]". */
    private static Object decode(String value) {
      if (value.equals("nil")) return null;
      if (value.startsWith("[") && value.endsWith("]")) {
        String inner = value.substring(1, value.length() - 1);
        List<String> paths = new ArrayList<>();
        if (!inner.isEmpty()) {
          for (String hex : inner.split(",", -1)) paths.add(hexText(hex));
        }
        return paths;
      }
      return hexText(value);
    }

    /** The text of a hex value; a word the probe prints instead (such as not-a-string) stays as it is. */
    private static String hexText(String hex) {
      return hex.matches("([0-9a-f]{2})*") ? PasteboardPeer.Hex.text(hex) : "<" + hex + ">";
    }
  }
}
