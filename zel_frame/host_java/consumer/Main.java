package zel.consumer;

import java.nio.file.Path;
import org.quellyn.zelframe.RgbColor;
import org.quellyn.zelframe.TitleBarLayout;
import org.quellyn.zelframe.TitleBarRect;
import org.quellyn.zelframe.WindowHandle;
import org.quellyn.zelframe.ZelFrame;

/** A modular host of zel-frame, resolved by its coordinates: its types work without the DLL. */
public final class Main {
  private Main() {}

  /**
   * Exits with 1 when the library's module or types do not work as documented.
   *
   * @param args not used
   */
  public static void main(String[] args) {
    TitleBarLayout layout = TitleBarLayout.ofCaption(32)
        .withClose(TitleBarRect.ofSize(754, 0, 46, 32))
        .withCaptionTest((window, x, y) -> x < 200);
    boolean works = layout.close().right() == 800
        && new RgbColor(0x11, 0x22, 0x33).colorref() == 0x00332211
        && WindowHandle.of(0x1234).value() == 0x1234
        && "org.quellyn.zelframe".equals(ZelFrame.class.getModule().getName());
    try {
      ZelFrame.load(Path.of("no-such-folder", ZelFrame.LIBRARY_FILE));
      works = false;
    } catch (UnsatisfiedLinkError expected) {
      // Named as missing before anything is loaded.
    }
    if (!works) System.exit(1);
  }
}
