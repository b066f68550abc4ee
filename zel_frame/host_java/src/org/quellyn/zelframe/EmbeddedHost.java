package org.quellyn.zelframe;

import java.lang.foreign.Arena;
import java.lang.foreign.MemorySegment;
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;

/**
 * A host window with the embedding installed: the native window of the Java component the
 * browser views are laid out in, with CEF's browser windows registered as its children. Made by
 * {@link Embedding#install}; a plain view of the host, so several may exist for one window.
 *
 * <p><b>Threads.</b> Every method may be called from any thread. {@link #addChild} (with a
 * positive size), {@link #removeChild} (when it hides the child), {@link #sync},
 * {@link #syncTo}, {@link #swap} and {@link #setDragMode} position windows or send messages to
 * them: from a thread that does not own the windows they wait for the windows' thread, so never
 * call them while that thread waits for the caller. {@link #requestSync} is the way that does
 * not wait; {@link #childCount}, {@link #setBounds} and {@link #uninstall} never wait either,
 * nor do {@link Embedding#hideChild} and {@link Embedding#showChild}, whose change reaches
 * another thread's window when that thread next runs, possibly after a swap or removal made
 * meanwhile (one {@link #swap} makes both changes in order). Do not run two calls on the same
 * host at once, and do not {@link #uninstall} or remove a child while another call works on
 * it.
 */
public final class EmbeddedHost {
  private final NativeExports exports;
  private final WindowHandle window;

  EmbeddedHost(NativeExports exports, WindowHandle window) {
    this.exports = exports;
    this.window = window;
  }

  /**
   * The host window.
   *
   * @return its handle
   */
  public WindowHandle window() {
    return window;
  }

  /**
   * Registers a browser window as a child. With a positive size it is placed and shown at once.
   * The windows it contains now are hooked with it; windows created inside it later are not, so
   * register CEF's browser window right after CEF creates it. A child registered already keeps
   * its bounds.
   *
   * @param child the browser window
   * @param bounds where it goes
   * @throws ZelFrameException {@link ZelError#HOST_NOT_INSTALLED}, {@link ZelError#OUT_OF_MEMORY},
   *     or {@link ZelError#SUBCLASS_FAILED} when the window cannot be hooked (it is gone, or
   *     belongs to another process); nothing is registered then
   */
  public void addChild(WindowHandle child, Bounds bounds) {
    Objects.requireNonNull(child, "child");
    Objects.requireNonNull(bounds, "bounds");
    int code = exports.emeAddChild(window.segment(), child.segment(), bounds.x(), bounds.y(),
        bounds.width(), bounds.height());
    ResultCodes.check(Export.ZEL_EME_ADD_CHILD, code);
  }

  /**
   * Unregisters a child: it is hidden, unhooked, and the area it covered is filled with the fill
   * colour. Removal changes the order of the remaining children.
   *
   * @param child a registered child
   * @throws ZelFrameException {@link ZelError#HOST_NOT_INSTALLED} or
   *     {@link ZelError#CHILD_NOT_REGISTERED}
   */
  public void removeChild(WindowHandle child) {
    Objects.requireNonNull(child, "child");
    int code = exports.emeRemoveChild(window.segment(), child.segment());
    ResultCodes.check(Export.ZEL_EME_REMOVE_CHILD, code);
  }

  /**
   * The number of registered children, 0 once the host is uninstalled.
   *
   * @return the count
   */
  public int childCount() {
    return exports.emeGetChildCount(window.segment());
  }

  /**
   * Records where a child goes; nothing moves until a sync. Does nothing for a child that is not
   * registered with this host.
   *
   * @param child a registered child
   * @param bounds its new bounds
   */
  public void setBounds(WindowHandle child, Bounds bounds) {
    Objects.requireNonNull(child, "child");
    Objects.requireNonNull(bounds, "bounds");
    exports.emeSetBounds(window.segment(), child.segment(), bounds.x(), bounds.y(), bounds.width(),
        bounds.height());
  }

  /**
   * Moves the children whose bounds changed, in batches that each take effect as a whole:
   * outside drag mode and live resizing in two phases (clipped resize in place, fill, move), so
   * no unpainted area shows; otherwise one plain batch. Waits for the windows' thread.
   *
   * @return the number of children moved
   */
  public int sync() {
    return exports.emeSync(window.segment());
  }

  /**
   * Moves the changed children in one plain batch of at most 64, whatever the mode. Waits for
   * the windows' thread.
   *
   * @return the number of children moved
   */
  public int syncTo() {
    return exports.emeSyncTo(window.segment());
  }

  /** Posts a plain batched sync to the browser windows' thread and returns at once. */
  public void requestSync() {
    exports.emeRequestSync(window.segment());
  }

  /**
   * Shows one set of windows and hides another in one batch; shown children appear at their
   * bounds. Waits for the windows' thread.
   *
   * @param hide the windows to hide
   * @param show the windows to show
   * @return the number of windows that joined the batch
   */
  public int swap(List<WindowHandle> hide, List<WindowHandle> show) {
    // Each list is read once: the host's lists may change on another thread meanwhile, and
    // the counts that cross must be those of the handles copied.
    List<WindowHandle> toHide = copy(Objects.requireNonNull(hide, "hide"));
    List<WindowHandle> toShow = copy(Objects.requireNonNull(show, "show"));
    try (Arena arena = Arena.ofConfined()) {
      MemorySegment hidden = handles(arena, toHide);
      MemorySegment shown = handles(arena, toShow);
      int moved = exports.emeSwapChildren(window.segment(), hidden, toHide.size(), shown, toShow.size());
      if (moved < 0) ResultCodes.check(Export.ZEL_EME_SWAP_CHILDREN, moved);
      return moved;
    }
  }

  /**
   * Drag mode, while the Java side drags a splitter or the window: the children are told a
   * size/move loop runs, syncs take the plain batched path and resize reports are held back.
   * Turning it off reports each held-back child once, on the calling thread. The mode is one
   * switch for the whole library, shared by all hosts. Waits for the windows' thread.
   *
   * @param on {@code true} to turn drag mode on
   */
  public void setDragMode(boolean on) {
    exports.emeSetDragMode(window.segment(), on ? 1 : 0);
  }

  /**
   * Removes the embedding from the host; do it before the host window is destroyed. The
   * children are unhooked, neither moved nor hidden.
   *
   * @throws ZelFrameException {@link ZelError#HOST_NOT_INSTALLED}
   */
  public void uninstall() {
    ResultCodes.check(Export.ZEL_EME_UNINSTALL, exports.emeUninstall(window.segment()));
  }

  private static List<WindowHandle> copy(List<WindowHandle> windows) {
    List<WindowHandle> copy = new ArrayList<>(windows);
    for (WindowHandle each : copy) Objects.requireNonNull(each, "window");
    return copy;
  }

  private static MemorySegment handles(Arena arena, List<WindowHandle> windows) {
    if (windows.isEmpty()) return MemorySegment.NULL;
    MemorySegment array = arena.allocate(ZelAbi.WINDOW, windows.size());
    for (int i = 0; i < windows.size(); i++) {
      array.setAtIndex(ZelAbi.WINDOW, i, windows.get(i).segment());
    }
    return array;
  }
}
