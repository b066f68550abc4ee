package org.quellyn.zelframe;

import java.lang.foreign.MemorySegment;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.atomic.AtomicReference;

/**
 * Where the DLL's calls land in Java: the host's listeners and caption tests by window, the
 * resize listener, and the handler for what they throw. The entry methods are the targets of
 * the library's upcall stubs; they never let a throwable out, since it would unwind into a
 * window procedure, and give a call for a window that is no longer framed its defined answer.
 */
final class CallbackDispatch {
  /** Caption for a caption test that cannot answer, as when the layout names none. */
  static final int CAPTION = 1;
  static final int CLIENT = 0;

  /** What the host gave for one framed window. */
  record FramedWindow(FrameEventListener listener, CaptionTest captionTest) {
    FramedWindow withCaptionTest(CaptionTest test) {
      return new FramedWindow(listener, test);
    }
  }

  // By handle value. Only ever updated with single map operations: no lock is held while the
  // DLL is called or a callback runs, since either may wait for another thread that is itself
  // calling in here.
  private final ConcurrentHashMap<Long, FramedWindow> framed = new ConcurrentHashMap<>();
  private final AtomicReference<ResizeListener> resizeListener = new AtomicReference<>();
  private volatile CallbackErrorHandler errorHandler = CallbackErrorHandler.UNCAUGHT_EXCEPTION_HANDLER;

  /** Records a window as framed; false when it is framed already. */
  boolean frame(WindowHandle window, FramedWindow entry) {
    return framed.putIfAbsent(window.value(), entry) == null;
  }

  /** Takes back a {@link #frame} that the DLL refused. */
  void unframe(WindowHandle window, FramedWindow entry) {
    framed.remove(window.value(), entry);
  }

  void unframe(WindowHandle window) {
    framed.remove(window.value());
  }

  boolean isFramed(WindowHandle window) {
    return framed.containsKey(window.value());
  }

  /** Replaces a framed window's caption test; false when the window is not framed. */
  boolean setCaptionTest(WindowHandle window, CaptionTest test) {
    return framed.computeIfPresent(window.value(), (key, entry) -> entry.withCaptionTest(test)) != null;
  }

  void setResizeListener(ResizeListener listener) {
    resizeListener.set(listener);
  }

  void setErrorHandler(CallbackErrorHandler handler) {
    errorHandler = handler;
  }

  // ---- Entry points of the upcall stubs: each catches everything ------------------------------

  /** {@code FrameEventCallback}: delivers the event; after the last one the window is forgotten. */
  void frameEvent(MemorySegment hwnd, int code, long wParam, long lParam) {
    long value = hwnd.address();
    if (value == 0) return;
    FramedWindow entry = framed.get(value);
    if (entry == null) return;
    WindowHandle window = WindowHandle.of(value);
    FrameEventKind kind = FrameEventKind.ofCode(code);
    try {
      if (entry.listener() != null) {
        entry.listener().frameEvent(new FrameEvent(window, kind, code, wParam, lParam));
      }
    } catch (Throwable error) {
      report(CallbackKind.FRAME_EVENT, window, error);
    } finally {
      if (kind == FrameEventKind.DESTROYED) framed.remove(value);
    }
  }

  /** {@code CaptionTestCallback}: nonzero for caption. */
  int captionTest(MemorySegment hwnd, int x, int y) {
    long value = hwnd.address();
    FramedWindow entry = value == 0 ? null : framed.get(value);
    if (entry == null || entry.captionTest() == null) return CAPTION;
    WindowHandle window = WindowHandle.of(value);
    try {
      return entry.captionTest().isCaption(window, x, y) ? CAPTION : CLIENT;
    } catch (Throwable error) {
      report(CallbackKind.CAPTION_TEST, window, error);
      return CAPTION;
    }
  }

  /** {@code WasResizedCallback}. */
  void wasResized(MemorySegment hwnd) {
    long value = hwnd.address();
    ResizeListener listener = resizeListener.get();
    if (value == 0 || listener == null) return;
    WindowHandle child = WindowHandle.of(value);
    try {
      listener.resized(child);
    } catch (Throwable error) {
      report(CallbackKind.RESIZE, child, error);
    }
  }

  private void report(CallbackKind kind, WindowHandle window, Throwable error) {
    try {
      errorHandler.callbackFailed(kind, window, error);
    } catch (Throwable ignored) {
      // The handler failed too; nothing may unwind into native code.
    }
  }
}
