package org.quellyn.cliphold;

import java.nio.charset.StandardCharsets;

/**
 * Test fixture run as a second JVM: "read CODE" prints what getClipboardContent gives, and
 * "write HEX" writes a text, both as hexadecimal UTF-8 so no locale stands in between.
 * "all-calls-on-new-thread" makes every call on a fresh thread, which has no pool.
 */
public final class PasteboardPeer {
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
      default:
        throw new IllegalArgumentException(args[0]);
    }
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
