package org.quellyn.cliphold.demo;

import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import org.quellyn.cliphold.NSPasteboardAPI;

/** Writes a text and then two file URLs to the general pasteboard and reads each back. */
public final class ClipholdDemo {
  public static void main(String[] args) {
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
  }

  private ClipholdDemo() {}
}
