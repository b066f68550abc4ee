package org.quellyn.zelframe;

import java.lang.foreign.MemorySegment;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.atomic.AtomicReference;

/**
 * Where the DLL's calls land in Java: the host's listeners and caption tests by window, the
 * resize listener, and the handler for what they throw. The entry methods are the targets of
 * the library's upcall stubs; they never let a throwable out, since it would unwind into a
 * window procedure, and give a call for a window that is no longer framed, or one nested too
 * deep to run, its defined answer.
 */
final class CallbackDispatch {
  /** Caption for a caption test that cannot answer, as when the layout names none. */
  static final int CAPTION = 1;
  static final int CLIENT = 0;
  private static final int DESTROYED_CODE = HeaderConstant.ZEL_EVENT_DESTROYED.value();

  /**
   * One install of the frame on a window. The window is recorded before the DLL is asked, since
   * the DLL raises the first event from inside the call; the install is completed once the DLL
   * accepted it.
   */
  static final class Install {
    private volatile boolean completed;

    void complete() {
      completed = true;
    }

    boolean isCompleted() {
      return completed;
    }
  }

  /** What the host gave for one framed window, and the install it came with. */
  record FramedWindow(FrameEventListener listener, CaptionTest captionTest, Install install) {
    FramedWindow withCaptionTest(CaptionTest test) {
      return new FramedWindow(listener, test, install);
    }
  }

  // By handle value. Only ever updated with single map operations: no lock is held while the
  // DLL is called or a callback runs, since either may wait for another thread that is itself
  // calling in here.
  private final ConcurrentHashMap<Long, FramedWindow> framed = new ConcurrentHashMap<>();
  private final AtomicReference<ResizeListener> resizeListener = new AtomicReference<>();
  private volatile CallbackErrorHandler errorHandler = CallbackErrorHandler.UNCAUGHT_EXCEPTION_HANDLER;

  /** Records a window as framed by a new install; {@code null} when it is framed already. */
  Install frame(WindowHandle window, FrameEventListener listener) {
    Install install = new Install();
    return framed.putIfAbsent(window.value(), new FramedWindow(listener, null, install)) == null
        ? install
        : null;
  }

  /** Forgets the window if this is still its install: an install made since then stays. */
  void forget(WindowHandle window, Install install) {
    framed.computeIfPresent(window.value(), (key, entry) -> entry.install() == install ? null : entry);
  }

  /** The DLL removed the frame: whatever install the window had is over. */
  void forget(WindowHandle window) {
    framed.remove(window.value());
  }

  /** The window's install now, or {@code null}: taken before asking the DLL to uninstall. */
  Install installOf(WindowHandle window) {
    FramedWindow entry = framed.get(window.value());
    return entry == null ? null : entry.install();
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

  // ---- Entry points of the upcall stubs: nothing leaves them ----------------------------------
  //
  // Each entry wraps its whole dispatch, the reporting included, in a catch of Throwable whose
  // handler calls nothing: the inner catch hands a callback's throwable to the error handler,
  // the outer one takes what the dispatch or the reporting threw themselves (a stack overflow
  // inside the handler's call) and gives the native caller its defined answer. A throwable that
  // left an upcall would end the JVM. Against a stack that re-entrant callbacks use up, catching
  // is not enough, since it mostly runs out in the JVM's entry into the next upcall, outside any
  // catch: CallbackNesting ends such a recursion before that.

  /** {@code FrameEventCallback}: delivers the event; after the last one the window is forgotten. */
  void frameEvent(MemorySegment hwnd, int code, long wParam, long lParam) {
    try {
      long value = hwnd.address();
      try {
        deliverFrameEvent(value, code, wParam, lParam);
      } finally {
        if (code == DESTROYED_CODE) framed.remove(value);
      }
    } catch (Throwable unreportable) {
      // Dropped: an event has no answer to give.
    }
  }

  /** {@code CaptionTestCallback}: nonzero for caption. */
  int captionTest(MemorySegment hwnd, int x, int y) {
    try {
      return askCaptionTest(hwnd.address(), x, y);
    } catch (Throwable unreportable) {
      return CAPTION;
    }
  }

  /** {@code WasResizedCallback}. */
  void wasResized(MemorySegment hwnd) {
    try {
      deliverResize(hwnd.address());
    } catch (Throwable unreportable) {
      // Dropped: a report has no answer to give.
    }
  }

  private void deliverFrameEvent(long value, int code, long wParam, long lParam) {
    if (value == 0) return;
    FramedWindow entry = framed.get(value);
    if (entry == null || entry.listener() == null) return;
    WindowHandle window = WindowHandle.of(value);
    CallbackNesting.Level level = CallbackNesting.enter(CallbackNesting.LIMIT);
    if (level == null) {
      reportNotCalled(CallbackKind.FRAME_EVENT, window);
      return;
    }
    try {
      entry.listener().frameEvent(new FrameEvent(window, FrameEventKind.ofCode(code), code, wParam, lParam));
    } catch (Throwable error) {
      report(CallbackKind.FRAME_EVENT, window, error);
    } finally {
      level.depth--;
    }
  }

  private int askCaptionTest(long value, int x, int y) {
    FramedWindow entry = value == 0 ? null : framed.get(value);
    if (entry == null || entry.captionTest() == null) return CAPTION;
    WindowHandle window = WindowHandle.of(value);
    CallbackNesting.Level level = CallbackNesting.enter(CallbackNesting.LIMIT);
    if (level == null) {
      reportNotCalled(CallbackKind.CAPTION_TEST, window);
      return CAPTION;
    }
    try {
      return entry.captionTest().isCaption(window, x, y) ? CAPTION : CLIENT;
    } catch (Throwable error) {
      report(CallbackKind.CAPTION_TEST, window, error);
      return CAPTION;
    } finally {
      level.depth--;
    }
  }

  private void deliverResize(long value) {
    ResizeListener listener = resizeListener.get();
    if (value == 0 || listener == null) return;
    WindowHandle child = WindowHandle.of(value);
    CallbackNesting.Level level = CallbackNesting.enter(CallbackNesting.LIMIT);
    if (level == null) {
      reportNotCalled(CallbackKind.RESIZE, child);
      return;
    }
    try {
      listener.resized(child);
    } catch (Throwable error) {
      report(CallbackKind.RESIZE, child, error);
    } finally {
      level.depth--;
    }
  }

  // The handler is host code too and may call the library again: it runs as one more level,
  // and a refusal that arrives from inside it is dropped, so the reports cannot recurse.
  private void reportNotCalled(CallbackKind kind, WindowHandle window) {
    CallbackNesting.Level level = CallbackNesting.enter(CallbackNesting.LIMIT + 1);
    if (level == null) return;
    try {
      report(kind, window, CallbackNesting.tooDeep());
    } finally {
      level.depth--;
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
