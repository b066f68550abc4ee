package org.quellyn.cliphold;

/**
 * The general pasteboard through the native library {@code cliphold}, as a host binds it.
 *
 * <p>Reads give the empty string when the pasteboard holds nothing of the asked type; each
 * write first clears the pasteboard. Null or unrepresentable arguments write nothing.
 *
 * <p>Any thread may call; the library lets one call at a time use the pasteboard, so a
 * read gives what one whole write left there.
 */
public final class NSPasteboardAPI {
  /** Type code of {@link #getClipboardContent}: the file URL, as "file:///path". */
  public static final int TYPE_FILE_URL = 3;
  /** Type code of {@link #getClipboardContent}: the plain text. */
  public static final int TYPE_STRING = 8;

  static {
    System.loadLibrary("cliphold");
  }

  private NSPasteboardAPI() {}

  public static native void clearContent();

  public static native String getClipboardContent(int type);

  public static native void writeClipboardString(String text);

  public static native void writeClipboardFileURL(String path);

  /** Writes all the paths as file URLs at once, in the given order. */
  public static native void writeClipboardFilesURL(String[] paths);
}
