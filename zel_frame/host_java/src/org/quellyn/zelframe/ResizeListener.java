package org.quellyn.zelframe;

/**
 * Receives the size changes of registered browser windows (never of the windows inside them).
 *
 * <p>Called on the browser windows' thread (a thread of CEF's, not a Java toolkit thread),
 * after the browser's own window procedure saw the change; or on the caller's thread inside
 * {@link EmbeddedHost#setDragMode EmbeddedHost.setDragMode(false)} (the reports held back
 * during drag mode, once per child) and {@link Embedding#forceResizeReport}. It may call the
 * library. If it throws, the exception goes to the library's {@link CallbackErrorHandler}.
 */
@FunctionalInterface
public interface ResizeListener {

  /**
   * A registered child's size changed.
   *
   * @param child the child window
   */
  void resized(WindowHandle child);
}
