package org.quellyn.cliphold;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;

/**
 * Test fixture run as a second JVM: "read CODE" prints what getClipboardContent gives, and
 * "write HEX" writes a text, both as hexadecimal UTF-8 so no locale stands in between.
 * "all-calls-on-new-thread" makes every call on a fresh thread, which has no pool.
 * "threads" runs {@link #THREADS} threads that write and read at the same time, then prints
 * every read ("T" text, "U" file URL, hexadecimal) and the main thread's read-back ("M", "MU").
 */
public final class PasteboardPeer {
  static final int THREADS = 8;
  static final int ROUNDS = 100;
  static final String MAIN_TEXT = "written by the main thread after the others 😀";
  static final String MAIN_PATH = "/tmp/cliphold threads/main.txt";

  /** Long, with a character outside the BMP and an end of its own, so a torn text shows. */
  static String threadText(int thread, int round) {
    String id = thread + "/" + round;
    return "thread " + id + " begins " + ("text of " + id + " 𝄞 ").repeat(40) + "ends " + id;
  }

  static String threadPath(int thread, int round) {
    return "/tmp/cliphold threads/" + thread + "/round " + round + ".txt";
  }

  public static void main(String[] args) throws InterruptedException {
    switch (args[0]) {
      case "read":
        System.out.println(Hex.of(NSPasteboardAPI.getClipboardContent(Integer.parseInt(args[1]))));
        break;
      case "write":
        NSPasteboardAPI.writeClipboardString(Hex.text(args[1]));
        break;
      case "all-calls-on-new-thread":
        Thread thread = new Thread(() -> {
          for (int round = 0; round < 50; ++round) {
            NSPasteboardAPI.writeClipboardString("text " + round);
            NSPasteboardAPI.getClipboardContent(NSPasteboardAPI.TYPE_STRING);
            NSPasteboardAPI.writeClipboardFileURL("/tmp/one");
            NSPasteboardAPI.writeClipboardFilesURL(new String[] {"/tmp/one", "/tmp/two"});
            NSPasteboardAPI.getClipboardContent(NSPasteboardAPI.TYPE_FILE_URL);
            NSPasteboardAPI.clearContent();
          }
        });
        thread.start();
        thread.join();
        break;
      case "threads":
        writeAndReadFromManyThreads();
        break;
      default:
        throw new IllegalArgumentException(args[0]);
    }
  }

  // The writers stay alive, parked, until the JVM ends, as a host's executor threads do:
  // on GNUstep a thread that has used the pasteboard must not end while another uses it.
  private static void writeAndReadFromManyThreads() throws InterruptedException {
    CountDownLatch start = new CountDownLatch(1);
    CountDownLatch done = new CountDownLatch(THREADS);
    CountDownLatch never = new CountDownLatch(1);
    List<List<String>> reads = new ArrayList<>();
    for (int t = 0; t < THREADS; ++t) {
      final int thread = t;
      final List<String> mine = new ArrayList<>();
      reads.add(mine);
      Thread writer = new Thread(() -> {
        try {
          start.await();
        } catch (InterruptedException e) {
          throw new IllegalStateException(e);
        }
        // Reads are kept until the end: printing now would take turns on System.out.
        // A writer that fails still counts as done; its missing reads fail the test.
        try {
          for (int round = 0; round < ROUNDS; ++round) {
            NSPasteboardAPI.writeClipboardString(threadText(thread, round));
            mine.add("T " + Hex.of(NSPasteboardAPI.getClipboardContent(NSPasteboardAPI.TYPE_STRING)));
            String path = threadPath(thread, round);
            if (round % 2 == 0) {
              NSPasteboardAPI.writeClipboardFileURL(path);
            } else {
              NSPasteboardAPI.writeClipboardFilesURL(new String[] {path, threadPath(thread, round + 1)});
            }
            mine.add("U " + Hex.of(NSPasteboardAPI.getClipboardContent(NSPasteboardAPI.TYPE_FILE_URL)));
          }
        } finally {
          done.countDown();
        }
        try {
          never.await();
        } catch (InterruptedException e) {
          throw new IllegalStateException(e);
        }
      }, "writer " + t);
      writer.setDaemon(true);
      writer.start();
    }
    start.countDown();
    done.await();

    for (List<String> mine : reads) mine.forEach(System.out::println);
    NSPasteboardAPI.writeClipboardString(MAIN_TEXT);
    System.out.println("M " + Hex.of(NSPasteboardAPI.getClipboardContent(NSPasteboardAPI.TYPE_STRING)));
    NSPasteboardAPI.writeClipboardFileURL(MAIN_PATH);
    System.out.println("MU " + Hex.of(NSPasteboardAPI.getClipboardContent(NSPasteboardAPI.TYPE_FILE_URL)));
  }

  /** Hexadecimal UTF-8, the form texts cross process boundaries in the tests. */
  static final class Hex {
    static String of(String text) {
      StringBuilder hex = new StringBuilder();
      for (byte b : text.getBytes(StandardCharsets.UTF_8)) hex.append(String.format("%02x", b & 0xFF));
      return hex.toString();
    }

    static String text(String hex) {
      byte[] bytes = new byte[hex.length() / 2];
      for (int i = 0; i < bytes.length; ++i) {
        bytes[i] = (byte) Integer.parseInt(hex.substring(2 * i, 2 * i + 2), 16);
      }
      return new String(bytes, StandardCharsets.UTF_8);
    }

    private Hex() {}
  }

  private PasteboardPeer() {}
}
