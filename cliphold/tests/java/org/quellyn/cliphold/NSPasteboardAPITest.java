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
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * Runs against the real GNUstep pasteboard server that the test script starts with a
 * private TEMP. Every case that expects an empty read first reads back a text it wrote:
 * without a server every read is empty, and such a case would pass for the wrong reason.
 */
class NSPasteboardAPITest {
  private static final int FILE_URL = NSPasteboardAPI.TYPE_FILE_URL;
  private static final int STRING = NSPasteboardAPI.TYPE_STRING;
  // GNUstep's names for the pasteboard types, as the probe lists them.
  private static final String STRING_TYPE = "NSStringPboardType";
  private static final String FILE_URL_TYPE = "public.file-url";
  private static final String FILENAMES_TYPE = "NSFilenamesPboardType";

  private static void writeConfirmed(String text) {
    NSPasteboardAPI.writeClipboardString(text);
    assertEquals(text, NSPasteboardAPI.getClipboardContent(STRING), "no pasteboard server answers");
  }

  private static String fileUrl(String path) {
    return "file://" + path;
  }

  @Test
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
    writeConfirmed("abc");
    NSPasteboardAPI.writeClipboardString("");
    assertEquals("", NSPasteboardAPI.getClipboardContent(STRING));
    assertEquals(Map.of(STRING_TYPE, ""), Probe.contents());

    NSPasteboardAPI.clearContent();
    assertEquals(Map.of(), Probe.contents(), "a clear leaves no string behind");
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
    writeConfirmed("abc");
    NSPasteboardAPI.writeClipboardFilesURL(new String[] {"/tmp/first", "/tmp/second"});
    assertEquals(fileUrl("/tmp/first"), NSPasteboardAPI.getClipboardContent(FILE_URL));
    assertEquals("", NSPasteboardAPI.getClipboardContent(STRING), "the write cleared the text");
    assertEquals(List.of("/tmp/first", "/tmp/second"), Probe.filenames());

    NSPasteboardAPI.writeClipboardFilesURL(new String[] {"/tmp/second", "/tmp/first"});
    assertEquals(fileUrl("/tmp/second"), NSPasteboardAPI.getClipboardContent(FILE_URL));
    assertEquals(List.of("/tmp/second", "/tmp/first"), Probe.filenames());
  }

  @Test
  void anEmptyPathListClearsAndWritesNothing() {
    writeConfirmed("abc");
    NSPasteboardAPI.writeClipboardFilesURL(new String[0]);
    assertEquals("", NSPasteboardAPI.getClipboardContent(STRING));
    assertEquals(Map.of(), Probe.contents());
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
    assertEquals(Map.of(STRING_TYPE, mine), Probe.contents(), "a native GNUstep client sees it too");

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
    NSPasteboardAPI.writeClipboardFileURL("/tmp/a b");
    Map<String, String> expected = new LinkedHashMap<>();
    expected.put(FILE_URL_TYPE, "file:///tmp/a%20b");
    expected.put(FILENAMES_TYPE, "/tmp/a b");
    assertEquals(expected, Probe.contents());
  }

  /** Second processes, started with the same TEMP and so the same pasteboard server. */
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
          "-XX:ErrorFile=" + Paths.get(System.getenv("TEMP"), "hs_err_pid%p.log"),
          PasteboardPeer.class.getName()));
      command.addAll(Arrays.asList(args));
      return command;
    }
  }

  /** A native GNUstep client that lists the pasteboard's types and values. */
  private static final class Probe {
    static Map<String, String> contents() {
      Map<String, String> contents = new LinkedHashMap<>();
      for (String line : Processes.run(List.of(System.getProperty("cliphold.probe"))).split("\n")) {
        if (line.isEmpty()) continue;
        String[] typeAndValue = line.split("\t", -1);
        assertEquals(2, typeAndValue.length, line);
        contents.put(typeAndValue[0], decode(typeAndValue[0], typeAndValue[1]));
      }
      return contents;
    }

    static List<String> filenames() {
      String joined = contents().get(FILENAMES_TYPE);
      assertFalse(joined == null, "the pasteboard holds file names");
      return List.of(joined.split("\n", -1));
    }

    private static String decode(String type, String value) {
      if (value.equals("nil")) return null;
      List<String> parts = new ArrayList<>();
      for (String hex : value.split(",", -1)) parts.add(PasteboardPeer.Hex.text(hex));
      return type.equals(FILENAMES_TYPE) ? String.join("\n", parts) : parts.get(0);
    }
  }
}
