package org.quellyn.cliphold.demo;

import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.concurrent.CountDownLatch;
import org.quellyn.cliphold.NSPasteboardAPI;

/**
 * Writes a text and then two file URLs to the general pasteboard and reads each back, then
 * lets two threads write and read at the same time.
 */
public final class ClipholdDemo {
  private static final int ROUNDS = 200;

  public static void main(String[] args) throws InterruptedException {
    PrintStream out = new PrintStream(System.out, true, StandardCharsets.UTF_8);

    String text = "Hello from cliphold 😀";
    NSPasteboardAPI.writeClipboardString(text);
    out.println("wrote text        : " + text);
    out.println("read text (8)     : " + NSPasteboardAPI.getClipboardContent(NSPasteboardAPI.TYPE_STRING));
    out.println("read file URL (3) : \"" + NSPasteboardAPI.getClipboardContent(NSPasteboardAPI.TYPE_FILE_URL) + "\"");

    String[] paths = {"/tmp/cliphold demo/first.txt", "/tmp/cliphold demo/second.txt"};
    NSPasteboardAPI.writeClipboardFilesURL(paths);
    out.println("wrote file URLs   : " + String.join(", ", paths));
    out.println("read file URL (3) : " + NSPasteboardAPI.getClipboardContent(NSPasteboardAPI.TYPE_FILE_URL)
        + "   (the first of the two)");
    out.println("read text (8)     : \"" + NSPasteboardAPI.getClipboardContent(NSPasteboardAPI.TYPE_STRING)
        + "\"   (the write cleared the text)");

    NSPasteboardAPI.clearContent();
    out.println("cleared; read (8) : \"" + NSPasteboardAPI.getClipboardContent(NSPasteboardAPI.TYPE_STRING) + "\"");

    twoThreadsAtOnce(out);
  }

  private static String text(String thread, int round) {
    return "thread " + thread + ", text " + round + " 😀";
  }

  private static void twoThreadsAtOnce(PrintStream out) throws InterruptedException {
    String[] names = {"A", "B"};
    Set<String> written = new HashSet<>();
    for (String name : names) {
      for (int round = 0; round < ROUNDS; ++round) written.add(text(name, round));
    }
    out.println();
    out.println("two threads, " + names[0] + " and " + names[1] + ", each write " + ROUNDS
        + " texts and read the pasteboard after each, at the same time:");

    CountDownLatch start = new CountDownLatch(1);
    CountDownLatch done = new CountDownLatch(names.length);
    CountDownLatch never = new CountDownLatch(1);
    List<List<String>> reads = new ArrayList<>();
    for (String name : names) {
      List<String> mine = new ArrayList<>();
      reads.add(mine);
      Thread thread = new Thread(() -> {
        try {
          start.await();
          for (int round = 0; round < ROUNDS; ++round) {
            NSPasteboardAPI.writeClipboardString(text(name, round));
            mine.add(NSPasteboardAPI.getClipboardContent(NSPasteboardAPI.TYPE_STRING));
          }
        } catch (InterruptedException e) {
          Thread.currentThread().interrupt();
        } finally {
          done.countDown();
        }
        try {
          // Stays alive, as a host's executor threads do (on GNUstep a thread that used the
          // pasteboard must not end while another uses it).
          never.await();
        } catch (InterruptedException e) {
          Thread.currentThread().interrupt();
        }
      }, "thread " + name);
      thread.setDaemon(true);
      thread.start();
    }
    start.countDown();
    done.await();

    for (int i = 0; i < names.length; ++i) {
      List<String> mine = reads.get(i);
      long whole = mine.stream().filter(written::contains).count();
      String own = "thread " + names[i] + ",";
      long others = mine.stream().filter(read -> !read.startsWith(own)).count();
      out.println("  thread " + names[i] + ": " + mine.size() + " reads, " + whole
          + " of them a whole text one of the threads wrote, " + others + " the other thread's");
      out.println("    last read: " + mine.get(mine.size() - 1));
    }
    out.println("  the pasteboard now : " + NSPasteboardAPI.getClipboardContent(NSPasteboardAPI.TYPE_STRING));
  }

  private ClipholdDemo() {}
}
