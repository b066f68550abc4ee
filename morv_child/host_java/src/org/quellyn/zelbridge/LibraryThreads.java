package org.quellyn.zelbridge;

import java.util.concurrent.ExecutorService;
import java.util.concurrent.ScheduledThreadPoolExecutor;
import java.util.concurrent.SynchronousQueue;
import java.util.concurrent.ThreadFactory;
import java.util.concurrent.ThreadPoolExecutor;
import java.util.concurrent.TimeUnit;

/**
 * The threads the library starts itself, shared by every {@link ZelBridgeHost} that was given
 * no executors: one timer thread for request timeouts, and threads that complete the futures
 * of timed-out requests, so that a stage that blocks holds up only its own thread. All are
 * daemons and end when idle, so a host dropped without {@code close()}, or the library's class
 * loader going away, leaves no thread behind.
 */
final class LibraryThreads {
  /** How long an idle thread waits for work before it ends. */
  static final long IDLE_SECONDS = 2;
  static final String TIMER_NAME = "zel-bridge-timeouts";
  static final String COMPLETION_NAME = "zel-bridge-timeout-completion";

  static final ScheduledThreadPoolExecutor TIMEOUTS = timeouts();
  static final ExecutorService COMPLETIONS = completions();

  private LibraryThreads() {}

  private static ScheduledThreadPoolExecutor timeouts() {
    final ScheduledThreadPoolExecutor executor =
        new ScheduledThreadPoolExecutor(1, daemons(TIMER_NAME));
    // A request answered in time takes its timer out of the queue at once, so an empty queue
    // means idle. While timers wait, the thread wakes once per idle period and stays.
    executor.setRemoveOnCancelPolicy(true);
    executor.setKeepAliveTime(IDLE_SECONDS, TimeUnit.SECONDS);
    executor.allowCoreThreadTimeOut(true);
    return executor;
  }

  private static ExecutorService completions() {
    return new ThreadPoolExecutor(0, Integer.MAX_VALUE, IDLE_SECONDS, TimeUnit.SECONDS,
        new SynchronousQueue<>(), daemons(COMPLETION_NAME));
  }

  private static ThreadFactory daemons(String name) {
    return task -> {
      final Thread thread = new Thread(task, name);
      thread.setDaemon(true);
      return thread;
    };
  }
}
