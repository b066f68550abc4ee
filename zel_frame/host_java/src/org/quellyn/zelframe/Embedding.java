package org.quellyn.zelframe;

import java.lang.foreign.MemorySegment;
import java.util.Objects;

/**
 * The embedding of native browser windows in host windows: installing it on a host, and what
 * is one setting for the whole library (visibility and paint of any registered child, the fill
 * colour, text focus, resize reports). The per-host work is on {@link EmbeddedHost}.
 *
 * <p><b>Threads.</b> Every method may be called from any thread. Called from a thread that does
 * not own the window, these wait until the window's thread handles what they send, so never
 * call them while that thread waits for the caller: {@link #forceResizeReport} (it positions
 * the child), {@link #install} of a host without {@code WS_CLIPCHILDREN} and
 * {@link #suppressParentErase} of a window without {@code WS_CLIPCHILDREN} or
 * {@code WS_CLIPSIBLINGS} (they change the window's style). The others return without waiting
 * for a window's thread; {@link #hideChild} and {@link #showChild} included: another thread's
 * window is hidden or shown when its thread next runs.
 */
public final class Embedding {
  private final NativeExports exports;
  private final CallbackDispatch dispatch;
  private final UpcallStubs stubs;
  private final Object resizeListenerLock = new Object();

  Embedding(NativeExports exports, CallbackDispatch dispatch, UpcallStubs stubs) {
    this.exports = exports;
    this.dispatch = dispatch;
    this.stubs = stubs;
  }

  /**
   * Installs the embedding on a host window, or returns the installed one (whose capacity then
   * stays). The host's style gains {@code WS_CLIPCHILDREN} and its class background becomes the
   * fill colour. Waits for the host's thread when the host lacks {@code WS_CLIPCHILDREN} (the
   * style change is sent to it); a host that has the style is installed without waiting.
   *
   * @param host the host window
   * @param capacity the number of children the table starts with (it grows), at least 1
   * @return the host
   * @throws IllegalArgumentException if the capacity is less than 1
   * @throws ZelFrameException {@link ZelError#OUT_OF_MEMORY}, or {@link ZelError#SUBCLASS_FAILED}
   *     when the window cannot be hooked (it is gone, or belongs to another process)
   */
  public EmbeddedHost install(WindowHandle host, int capacity) {
    Objects.requireNonNull(host, "host");
    if (capacity < 1) throw new IllegalArgumentException("the capacity is at least 1: " + capacity);
    ResultCodes.check(Export.ZEL_EME_INSTALL, exports.emeInstall(host.segment(), capacity));
    return new EmbeddedHost(exports, host);
  }

  /**
   * Shows a child the host hid and clears its dark paint; any window, registered or not. Does
   * not wait: a window of another thread is shown when that thread next runs (the library's
   * hidden state is cleared at once). A swap or removal of the same child right after may be
   * carried out first on that thread; make both changes with one {@link EmbeddedHost#swap}.
   *
   * @param child the window
   */
  public void showChild(WindowHandle child) {
    exports.emeShowChild(Objects.requireNonNull(child, "child").segment());
  }

  /**
   * Hides a child so that nobody but the library shows it again until {@link #showChild} or a
   * swap; a hidden browser paints the dark colour {@code 0x1E1E1E}. Does not wait: the hidden
   * state holds at once, and a window of another thread is hidden when that thread next runs. A
   * swap or removal of the same child right after may be carried out first on that thread; make
   * both changes with one {@link EmbeddedHost#swap}.
   *
   * @param child the window
   */
  public void hideChild(WindowHandle child) {
    exports.emeHideChild(Objects.requireNonNull(child, "child").segment());
  }

  /**
   * Hides the window and the windows inside it from the compositor without changing their
   * visibility; nothing where the compositor's functions are missing.
   *
   * @param window the window
   */
  public void cloak(WindowHandle window) {
    exports.emeCloakChild(Objects.requireNonNull(window, "window").segment());
  }

  /**
   * Undoes {@link #cloak}.
   *
   * @param window the window
   */
  public void uncloak(WindowHandle window) {
    exports.emeUncloakChild(Objects.requireNonNull(window, "window").segment());
  }

  /**
   * Sets the background brush of the window's class and of the classes of the windows inside
   * it: every window of those classes in the process is affected.
   *
   * @param window the window
   * @param color the background colour
   */
  public void darkenBrowser(WindowHandle window, RgbColor color) {
    Objects.requireNonNull(window, "window");
    Objects.requireNonNull(color, "color");
    exports.emeDarkenBrowser(window.segment(), color.red(), color.green(), color.blue());
  }

  /**
   * The colour of every area the library uncovers and of the hooked windows' background erases
   * from now on.
   *
   * @param color the fill colour
   */
  public void setFillColor(RgbColor color) {
    Objects.requireNonNull(color, "color");
    exports.emeSetFillColor(color.red(), color.green(), color.blue());
  }

  /**
   * The fill colour, {@code 0x1E1E1E} until {@link #setFillColor}.
   *
   * @return the colour
   */
  public RgbColor fillColor() {
    return RgbColor.fromColorref(exports.emeGetFillColor());
  }

  /**
   * Makes the window's class erase with the fill colour and the window clip its children and
   * siblings. Waits for the window's thread when the window lacks {@code WS_CLIPCHILDREN} or
   * {@code WS_CLIPSIBLINGS} (the style change is sent to it); otherwise it does not wait.
   *
   * @param window the window
   */
  public void suppressParentErase(WindowHandle window) {
    exports.emeSuppressParentErase(Objects.requireNonNull(window, "window").segment());
  }

  /**
   * Tells the library whether one of the host's own text components has the keyboard focus:
   * while it has, the browser windows refuse activation and focus, their key presses go to the
   * top-level window and their characters are dropped. One setting for the whole library.
   *
   * @param focused {@code true} while a host text component has the focus
   * @return the setting now in effect
   */
  public boolean setTextFocused(boolean focused) {
    return exports.emeSetSwingTextFocused(focused ? 1 : 0) != 0;
  }

  /**
   * Where size changes of registered children are reported, or {@code null} to stop the
   * reports. The library keeps the listener; a report that was already under way on a browser
   * thread when this returns reaches the listener now in effect, or none.
   *
   * @param listener the listener, or {@code null}
   */
  public void setResizeListener(ResizeListener listener) {
    // The native setter only stores a pointer; the lock keeps the two halves of one change
    // together against a change from another thread.
    synchronized (resizeListenerLock) {
      if (listener != null) {
        dispatch.setResizeListener(listener);
        exports.emeSetWasResizedCallback(stubs.wasResized());
      } else {
        exports.emeSetWasResizedCallback(MemorySegment.NULL);
        dispatch.setResizeListener(null);
      }
    }
  }

  /**
   * Nudges a child one pixel taller and back in one batch, then reports it to the resize
   * listener, which gets the report whether or not the browser saw a size change. Waits for the
   * child's thread.
   *
   * @param child a child window
   */
  public void forceResizeReport(WindowHandle child) {
    exports.emeForceWasResized(Objects.requireNonNull(child, "child").segment());
  }
}
