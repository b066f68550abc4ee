package org.quellyn.zelframe;

/**
 * Receives what a host callback threw. The native library is called back from window
 * procedures, where an exception must not unwind: the library catches every throwable of a
 * callback, hands it here and gives the native caller its defined answer (nothing for events
 * and resize reports, caption for a caption test).
 *
 * <p>Runs on the thread of the failed callback. What it throws itself is dropped.
 */
@FunctionalInterface
public interface CallbackErrorHandler {

  /**
   * The handler a library starts with: the calling thread's uncaught-exception handler, which
   * by default prints the stack trace to {@code System.err}.
   */
  CallbackErrorHandler UNCAUGHT_EXCEPTION_HANDLER = (kind, window, error) -> {
    Thread thread = Thread.currentThread();
    thread.getUncaughtExceptionHandler().uncaughtException(thread, error);
  };

  /**
   * A callback threw.
   *
   * @param kind which callback
   * @param window the window it was called for
   * @param error what it threw
   */
  void callbackFailed(CallbackKind kind, WindowHandle window, Throwable error);
}
