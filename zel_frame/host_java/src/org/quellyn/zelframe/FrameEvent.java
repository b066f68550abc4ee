package org.quellyn.zelframe;

/**
 * One event of a framed window.
 *
 * @param window the framed window
 * @param kind what happened
 * @param code the native event code ({@link FrameEventKind#OTHER} keeps it for codes this
 *     library does not know)
 * @param wParam the message's {@code WPARAM}, an unsigned 64-bit value
 * @param lParam the message's {@code LPARAM}
 */
public record FrameEvent(WindowHandle window, FrameEventKind kind, int code, long wParam, long lParam) {

  /**
   * The client width of a {@link FrameEventKind#SIZE} event: the low 16 bits of {@code lParam}.
   *
   * @return the width in physical pixels
   */
  public int clientWidth() {
    return (int) (lParam & 0xFFFF);
  }

  /**
   * The client height of a {@link FrameEventKind#SIZE} event: bits 16 to 31 of {@code lParam}.
   *
   * @return the height in physical pixels
   */
  public int clientHeight() {
    return (int) ((lParam >>> 16) & 0xFFFF);
  }

  /**
   * The new DPI of a {@link FrameEventKind#DPI_CHANGED} event: the low 16 bits of
   * {@code wParam}.
   *
   * @return the window's new DPI
   */
  public int dpi() {
    return (int) (wParam & 0xFFFF);
  }
}
