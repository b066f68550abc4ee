package org.quellyn.zelframe;

/**
 * What happened to a framed window. Each event carries the {@code WPARAM} and {@code LPARAM} of
 * the window message behind it, unchanged.
 */
public enum FrameEventKind {
  /**
   * {@code WM_SIZE}, after the window's own procedure handled it. {@code wParam}: the kind of
   * change (0 restored, 1 minimized, 2 maximized); {@code lParam}: the client size
   * ({@link FrameEvent#clientWidth()}, {@link FrameEvent#clientHeight()}). Also raised inside
   * {@link WindowFrames#install}, since installing changes the client area.
   */
  SIZE(HeaderConstant.ZEL_EVENT_SIZE),
  /**
   * {@code WM_DPICHANGED}, before the window's procedure. {@code wParam}: the new DPI in its
   * low 16 bits ({@link FrameEvent#dpi()}); {@code lParam}: the address of the suggested window
   * rectangle, valid during the call only.
   */
  DPI_CHANGED(HeaderConstant.ZEL_EVENT_DPI_CHANGED),
  /**
   * {@code WM_DWMCOLORIZATIONCOLORCHANGED}, before the window's procedure. {@code wParam}: the
   * new colour, {@code 0xAARRGGBB}; {@code lParam}: nonzero when blended with opacity.
   */
  COLORIZATION_CHANGED(HeaderConstant.ZEL_EVENT_COLORIZATION_CHANGED),
  /**
   * {@code WM_NCDESTROY}, after the window's procedure handled it: the last event of the window.
   * The window is no longer framed when the listener returns.
   */
  DESTROYED(HeaderConstant.ZEL_EVENT_DESTROYED),
  /**
   * {@code WM_SETTINGCHANGE}, before the window's procedure. {@code wParam}: the {@code SPI_*}
   * value or 0; {@code lParam}: the address of a UTF-16 section name or 0, valid during the call
   * only.
   */
  SETTING_CHANGED(HeaderConstant.ZEL_EVENT_SETTING_CHANGED),
  /** {@code WM_ENTERSIZEMOVE}: the user starts moving or sizing the window. */
  ENTER_SIZE_MOVE(HeaderConstant.ZEL_EVENT_ENTER_SIZE_MOVE),
  /** {@code WM_EXITSIZEMOVE}: the move or size ends, after the compositor caught up. */
  EXIT_SIZE_MOVE(HeaderConstant.ZEL_EVENT_EXIT_SIZE_MOVE),
  /** An event code this version of the library does not know; see {@link FrameEvent#code()}. */
  OTHER(null);

  // Looked up on every event: one copy of the constants, not one per call.
  private static final FrameEventKind[] KINDS = values();

  private final HeaderConstant constant;

  FrameEventKind(HeaderConstant constant) {
    this.constant = constant;
  }

  /**
   * The kind of a native event code.
   *
   * @param code the code the native library passed
   * @return its kind, {@link #OTHER} for an unknown code
   */
  public static FrameEventKind ofCode(int code) {
    for (FrameEventKind kind : KINDS) {
      if (kind.constant != null && kind.constant.value() == code) return kind;
    }
    return OTHER;
  }
}
