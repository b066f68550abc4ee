package org.quellyn.zelframe;

/**
 * Receives what a host callback threw. The native library is called back from window
 * procedures, where an exception must not unwind: the library catches every throwable of a
 * callback, hands it here and gives the native caller its defined answer (nothing for events
 * and resize reports, caption for a caption test).
 *
 * <p>It also hears of a callback the library did not call: callbacks that call the library,
 * which calls them again, would recurse until the stack runs out, and a stack that runs out on
 * the way into a callback ends the JVM. So a callback that would run inside 32 others of the
 * library on its thread is not called; the native caller gets the same defined answer, and the
 * handler a {@link StackOverflowError} that says so.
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
   * A callback threw, or was not called since callbacks were nested too deep.
   *
   * @param kind which callback
   * @param window the window it was called for
   * @param error what it threw
   */
  void callbackFailed(CallbackKind kind, WindowHandle window, Throwable error);
}
