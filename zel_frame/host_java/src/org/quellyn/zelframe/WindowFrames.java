package org.quellyn.zelframe;

import java.lang.foreign.Arena;
import java.lang.foreign.MemorySegment;
import java.util.Objects;

/**
 * The custom frame of a host's top-level windows: the host draws its own title bar inside the
 * window, and the frame makes the system treat that band as caption (drag, double-click, window
 * menu), answers the caption buttons and the top resize edge, sizes maximized windows to the
 * work area and reports the window's events.
 *
 * <p><b>Threads.</b> The frame's work runs in the window procedure, on the thread that owns the
 * window (for AWT/Swing the toolkit thread that made the native peer, not the event dispatch
 * thread). {@link #install}, {@link #uninstall} and {@link #updateFrame} may be called from any
 * thread, but they make the system recompute the frame, which <em>sends</em> messages to the
 * window and waits for them: from another thread they block until the window's thread handles
 * them, so never call them while the window's thread waits for the caller (nor while holding a
 * lock the toolkit thread may need). {@link #setTitleBar} and {@link #setBackground} belong on
 * the window's thread, or on a thread while the window's thread dispatches nothing to the
 * window. This class itself never waits for any thread and holds no lock while it calls the
 * native library.
 *
 * <p>A window is framed through one {@link ZelFrame} only: this class keeps what the host gave
 * for each window it framed.
 */
public final class WindowFrames {
  private final NativeExports exports;
  private final CallbackDispatch dispatch;
  private final UpcallStubs stubs;

  WindowFrames(NativeExports exports, CallbackDispatch dispatch, UpcallStubs stubs) {
    this.exports = exports;
    this.dispatch = dispatch;
    this.stubs = stubs;
  }

  /**
   * Gives a window the custom frame. The window's style gains {@code WS_CLIPSIBLINGS} and
   * {@code WS_CLIPCHILDREN} (kept after {@link #uninstall}), and the frame is recomputed at once,
   * so the listener may get a {@link FrameEventKind#SIZE} event before this returns.
   *
   * <p>The listener is kept by the library until the window's {@link FrameEventKind#DESTROYED}
   * event or {@link #uninstall}; the host need not keep a reference to it.
   *
   * @param window a top-level window
   * @param listener receives the window's events, or {@code null}
   * @param roundCorners {@code true}: ask the compositor for rounded corners (Windows 11) and let
   *     the client area cover the whole window; {@code false}: a top strip of the resize-border
   *     thickness stays non-client while the window is not maximized
   * @throws ZelFrameException {@link ZelError#ALREADY_FRAMED}, {@link ZelError#OUT_OF_MEMORY} or
   *     {@link ZelError#SUBCLASS_FAILED}; nothing changed
   */
  public void install(WindowHandle window, FrameEventListener listener, boolean roundCorners) {
    Objects.requireNonNull(window, "window");
    CallbackDispatch.Install install = dispatch.frame(window, listener);
    if (install == null) {
      throw new ZelFrameException(Export.ZEL_INSTALL.symbol(),
          HeaderConstant.ZEL_ERR_RECORD_STATE.value(), ZelError.ALREADY_FRAMED);
    }
    // Registered first: the DLL raises the first size event from inside the call.
    int code = exports.install(window.segment(), stubs.frameEvent(), roundCorners ? 1 : 0);
    if (code == HeaderConstant.ZEL_OK.value()) {
      install.complete();
    } else {
      dispatch.forget(window, install);
    }
    ResultCodes.check(Export.ZEL_INSTALL, code);
  }

  /**
   * Removes the frame: the window gets its standard frame back. No event is raised.
   *
   * @param window a framed window
   * @throws ZelFrameException {@link ZelError#NOT_FRAMED} if the window carries no frame; the
   *     library then forgets the window, unless an {@link #install} of it on another thread had
   *     not returned yet (it may attach the frame right after)
   */
  public void uninstall(WindowHandle window) {
    Objects.requireNonNull(window, "window");
    // Looked at before the DLL is asked: "not framed" says nothing about an install that had
    // not completed then, since another thread's install may attach its frame right after.
    CallbackDispatch.Install before = dispatch.installOf(window);
    boolean completedBefore = before != null && before.isCompleted();
    int code = exports.uninstall(window.segment());
    if (code == HeaderConstant.ZEL_OK.value()) {
      dispatch.forget(window);
    } else if (code == HeaderConstant.ZEL_ERR_RECORD_STATE.value() && completedBefore) {
      dispatch.forget(window, before);
    }
    ResultCodes.check(Export.ZEL_UNINSTALL, code);
  }

  /**
   * Whether the window is framed through this library: from a successful {@link #install} until
   * {@link #uninstall} or its {@link FrameEventKind#DESTROYED} event.
   *
   * @param window a window
   * @return {@code true} while it is framed
   */
  public boolean isFramed(WindowHandle window) {
    return dispatch.isFramed(Objects.requireNonNull(window, "window"));
  }

  /**
   * Tells the frame where the host's title bar is. The layout is copied: the next hit test uses
   * it; nothing is repainted. Its caption test is kept by the library while the layout is in
   * effect. Call it on the window's thread.
   *
   * @param window a framed window
   * @param layout the title bar, checked when it was made
   * @throws IllegalStateException if the window is not framed through this library
   */
  public void setTitleBar(WindowHandle window, TitleBarLayout layout) {
    Objects.requireNonNull(window, "window");
    Objects.requireNonNull(layout, "layout");
    requireFramed(window);
    CaptionTest test = layout.captionTest();
    try (Arena arena = Arena.ofConfined()) {
      MemorySegment stub = test == null ? MemorySegment.NULL : stubs.captionTest();
      MemorySegment bytes = TitleBarBytes.write(arena, layout, stub);
      // A hit test may run meanwhile on the window's thread: the new test is in place before
      // the frame can ask it, and the old one stays until the frame no longer names it.
      if (test != null) dispatch.setCaptionTest(window, test);
      exports.setTitleBar(window.segment(), bytes);
      if (test == null) dispatch.setCaptionTest(window, null);
    }
  }

  /**
   * The colour that fills what the system uncovers while the user sizes the window. Call it on
   * the window's thread (a {@link FrameEventListener} runs there, for example on
   * {@link FrameEventKind#ENTER_SIZE_MOVE}): the previous colour's brush is freed here, while
   * the window's thread may be filling with it.
   *
   * @param window a framed window
   * @param color the fill colour
   * @throws IllegalStateException if the window is not framed through this library
   */
  public void setBackground(WindowHandle window, RgbColor color) {
    Objects.requireNonNull(window, "window");
    Objects.requireNonNull(color, "color");
    requireFramed(window);
    exports.setBackground(window.segment(), color.colorref());
  }

  /**
   * Asks the system to recompute the window's frame (any window, framed or not). Waits for the
   * window's thread when called from another one.
   *
   * @param window a window
   * @return {@code true} when the system accepted the request
   */
  public boolean updateFrame(WindowHandle window) {
    return exports.updateFrame(Objects.requireNonNull(window, "window").segment()) != 0;
  }

  /**
   * How many windows carry this DLL's frame now: the count is kept by the loaded DLL file, so
   * it takes in every window framed through that file (by this library or by other code of the
   * process calling the same file) and none framed through another copy of the DLL.
   *
   * @return the count
   */
  public int installCount() {
    return exports.getInstallCount();
  }

  private void requireFramed(WindowHandle window) {
    if (!dispatch.isFramed(window)) {
      throw new IllegalStateException(window + " is not framed through this library");
    }
  }
}
