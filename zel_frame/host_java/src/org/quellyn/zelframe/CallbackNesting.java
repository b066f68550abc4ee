package org.quellyn.zelframe;

/**
 * How deep the host's callbacks are nested on the calling thread. A callback that calls the
 * library, whose window then sends a message that calls back again, recurses through native
 * frames. If that never ends the stack runs out, and where it runs out is chance: often in the
 * JVM's own entry into an upcall, before any code of this library runs, where no catch can
 * reach it and the JVM ends. So a callback nested deeper than {@link #LIMIT} is not called: the
 * recursion ends while there is stack to spare, and the host hears of it through its
 * {@link CallbackErrorHandler}.
 */
final class CallbackNesting {
  /**
   * Callbacks one thread may have running inside each other, across every library instance:
   * far more than a window's messages nest to (an event whose listener updates the frame, which
   * raises the next event, is two), and a fraction of what the JVM's default thread stack holds
   * (in the tests' endless recursion it runs out after some 280).
   */
  static final int LIMIT = 32;

  /** One thread's count of callbacks running. Given back with a plain decrement, see below. */
  static final class Level {
    int depth;
  }

  private static final ThreadLocal<Level> LEVEL = ThreadLocal.withInitial(Level::new);

  private CallbackNesting() {}

  /**
   * Counts one more callback on this thread, unless {@code ceiling} are running already. The
   * caller gives the level back with {@code level.depth--} in a {@code finally}: a field write,
   * not a call, so a stack that overflows meanwhile cannot skip it.
   *
   * @param ceiling the most callbacks that may be running, this one included
   * @return the thread's level, or {@code null} when the callback must not run
   */
  static Level enter(int ceiling) {
    Level level = LEVEL.get();
    if (level.depth >= ceiling) return null;
    level.depth++;
    return level;
  }

  /** What the error handler gets for a callback that was not called. */
  static StackOverflowError tooDeep() {
    return new StackOverflowError("callbacks of zel_frame nested " + LIMIT
        + " deep on this thread: this one was not called, before the stack runs out");
  }
}
