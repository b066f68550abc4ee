package org.quellyn.zelbridge;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;
import static org.quellyn.zelbridge.Wire.message;

import java.lang.reflect.UndeclaredThrowableException;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ArrayBlockingQueue;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.Executor;
import java.util.concurrent.RejectedExecutionException;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.ScheduledThreadPoolExecutor;
import java.util.concurrent.ThreadPoolExecutor;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicReference;
import java.util.function.Function;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.quellyn.zelbridge.ZelBridgeHost.Delivery;

/** The host's own requests: ids, answers, timeouts, pages going away, closing. */
class HostRequestTest {
  private static final Duration LONG = Duration.ofMinutes(10);

  private final RecordingSender<String> sender = new RecordingSender<>();
  private final ZelBridgeHost<String> host = new ZelBridgeHost<>(sender);

  @AfterEach
  void close() {
    host.close();
  }

  private static Throwable failureOf(CompletableFuture<String> future) throws Exception {
    try {
      future.get(30, TimeUnit.SECONDS);
    } catch (ExecutionException e) {
      return e.getCause();
    }
    return fail("the request did not fail");
  }

  @Test
  void aRequestGoesOutWithAnEvenIdAndCompletesWithTheReply() throws Exception {
    final CompletableFuture<String> first = host.request("p", "prefs", "get theme", LONG);
    final CompletableFuture<String> second = host.request("p", "prefs", "get font", LONG);
    assertEquals(List.of("REQUEST 2 prefs get theme", "REQUEST 4 prefs get font"), sender.summaries());
    assertEquals(2, host.waitingRequests("p"));
    assertEquals(Delivery.ANSWERED, host.receive("p", message(BridgeKind.REPLY, 4, "prefs", "serif \u00e9")));
    assertEquals("serif \u00e9", second.getNow(null));
    assertFalse(first.isDone());
    assertEquals(Delivery.ANSWERED, host.receive("p", message(BridgeKind.REPLY, 2, "prefs", "")));
    assertEquals("", first.getNow(null));
    assertEquals(0, host.waitingRequests("p"));
  }

  private record ErrorText(String text, PageErrorException.RendererError kind) {}

  @Test
  void anErrorAnswerKeepsTheRenderersTextRecognisable() throws Exception {
    final List<ErrorText> texts = List.of(
        new ErrorText("NO_HANDLER:prefs", PageErrorException.RendererError.NO_HANDLER),
        new ErrorText("NO_CONTEXT", PageErrorException.RendererError.NO_CONTEXT),
        new ErrorText("CONTEXT_ENTER_FAILED", PageErrorException.RendererError.CONTEXT_ENTER_FAILED),
        new ErrorText("HANDLER_ERROR", PageErrorException.RendererError.HANDLER_ERROR),
        new ErrorText("PROMISE_WIRE_FAILED", PageErrorException.RendererError.PROMISE_WIRE_FAILED),
        new ErrorText("Uncaught Error: boom", null),
        new ErrorText("no such preference: x", null),
        new ErrorText("NO_CONTEXT ", null));
    for (ErrorText t : texts) {
      final CompletableFuture<String> future = host.request("p", "prefs", "q", LONG);
      final int id = sender.take().get(0).message().requestId();
      host.receive("p", message(BridgeKind.ERROR, id, "prefs", t.text()));
      final PageErrorException error = assertInstanceOf(PageErrorException.class, failureOf(future));
      assertEquals(t.text(), error.text());
      assertEquals(t.kind(), error.rendererError(), t.text());
      assertEquals(id, error.requestId());
      assertEquals("prefs", error.channel());
      assertEquals("p", error.page());
    }
  }

  @Test
  void answersThatMatchNoWaitingRequestAreIgnored() throws Exception {
    final CompletableFuture<String> future = host.request("p", "prefs", "q", LONG);
    assertEquals(Delivery.STRAY_ANSWER, host.receive("p", message(BridgeKind.REPLY, 2, "other", "x")),
        "same id, another channel");
    assertEquals(Delivery.STRAY_ANSWER, host.receive("q", message(BridgeKind.REPLY, 2, "prefs", "x")),
        "same id and channel, another page");
    assertEquals(Delivery.STRAY_ANSWER, host.receive("p", message(BridgeKind.REPLY, 4, "prefs", "x")),
        "an id never used");
    assertFalse(future.isDone());
    assertEquals(Delivery.ANSWERED, host.receive("p", message(BridgeKind.ERROR, 2, "prefs", "e")));
    assertEquals(Delivery.STRAY_ANSWER, host.receive("p", message(BridgeKind.REPLY, 2, "prefs", "x")),
        "a second answer");
    assertInstanceOf(PageErrorException.class, failureOf(future));
  }

  @Test
  void noAnswerInTimeFailsWithATimeoutAndALateAnswerIsIgnored() throws Exception {
    final CompletableFuture<String> future = host.request("p", "prefs", "q", Duration.ofMillis(50));
    final RequestTimeoutException timeout =
        assertInstanceOf(RequestTimeoutException.class, failureOf(future));
    assertEquals(Duration.ofMillis(50), timeout.timeout());
    assertEquals(2, timeout.requestId());
    assertEquals(0, host.waitingRequests("p"));
    assertEquals(Delivery.STRAY_ANSWER, host.receive("p", message(BridgeKind.REPLY, 2, "prefs", "late")));
  }

  @Test
  void aFinishedRequestLeavesNoTimerBehind() throws Exception {
    final ScheduledThreadPoolExecutor timeouts = new ScheduledThreadPoolExecutor(1);
    timeouts.setRemoveOnCancelPolicy(true);
    try (ZelBridgeHost<String> own = new ZelBridgeHost<>(sender, timeouts)) {
      final CompletableFuture<String> answered = own.request("p", "c", "q", LONG);
      own.request("gone", "c", "q", LONG);
      assertEquals(2, timeouts.getQueue().size());
      own.receive("p", message(BridgeKind.REPLY, 2, "c", "in time"));
      assertEquals("in time", answered.getNow(null));
      own.pageGone("gone");
      assertEquals(0, timeouts.getQueue().size(), "both timers were cancelled");
    } finally {
      timeouts.shutdownNow();
    }
  }

  @Test
  void aPageGoneFailsItsWaitingRequestsAtOnceAndOnlyThose() throws Exception {
    final CompletableFuture<String> a1 = host.request("a", "prefs", "1", LONG);
    final CompletableFuture<String> a2 = host.request("a", "prefs", "2", LONG);
    final CompletableFuture<String> b = host.request("b", "prefs", "3", LONG);
    final List<String> order = new ArrayList<>();
    a1.whenComplete((v, e) -> order.add("a1"));
    a2.whenComplete((v, e) -> order.add("a2"));
    assertEquals(2, host.pageGone("a"));
    // Failed by the call itself: no waiting for a timeout.
    assertTrue(a1.isCompletedExceptionally() && a2.isCompletedExceptionally());
    assertEquals(List.of("a1", "a2"), order, "in the order they were made");
    final PageGoneException gone = assertInstanceOf(PageGoneException.class, failureOf(a1));
    assertEquals("a", gone.page());
    assertFalse(b.isDone());
    assertEquals(0, host.pageGone("a"));
    // A late answer for the old document is ignored; the key serves the next document.
    sender.take();
    assertEquals(Delivery.STRAY_ANSWER, host.receive("a", message(BridgeKind.REPLY, 2, "prefs", "late")));
    final CompletableFuture<String> next = host.request("a", "prefs", "again", LONG);
    final int id = sender.take().get(0).message().requestId();
    host.receive("a", message(BridgeKind.REPLY, id, "prefs", "fresh"));
    assertEquals("fresh", next.getNow(null));
  }

  @Test
  void aCallbackMayRequestAgainWhileThePageGoes() throws Exception {
    final AtomicReference<CompletableFuture<String>> retried = new AtomicReference<>();
    host.request("a", "prefs", "1", LONG)
        .whenComplete((v, e) -> retried.set(host.request("a", "prefs", "retry", LONG)));
    assertEquals(1, host.pageGone("a"));
    assertFalse(retried.get().isDone(), "the new request belongs to the next document");
    assertEquals(1, host.waitingRequests("a"));
  }

  @Test
  void aRequestFailedByAPageGoneBeforeItWasSentIsNotSent() throws Exception {
    final AtomicReference<ZelBridgeHost<String>> self = new AtomicReference<>();
    // The page goes away on "another thread" between the request's registration and its
    // sending: here, while its timer is being scheduled.
    final ScheduledThreadPoolExecutor racing = new ScheduledThreadPoolExecutor(1) {
      @Override
      public ScheduledFuture<?> schedule(Runnable task, long delay, TimeUnit unit) {
        self.get().pageGone("p");
        return super.schedule(task, delay, unit);
      }
    };
    racing.setRemoveOnCancelPolicy(true);
    try (ZelBridgeHost<String> own = new ZelBridgeHost<>(sender, racing)) {
      self.set(own);
      final CompletableFuture<String> future = own.request("p", "c", "q", LONG);
      assertInstanceOf(PageGoneException.class, failureOf(future));
      assertEquals(List.of(), sender.take(), "the page never saw it");
      assertEquals(0, racing.getQueue().size(), "and its timer is gone");
    } finally {
      racing.shutdownNow();
    }
  }

  @Test
  void aSenderThatFailsFailsTheRequestWithItsCause() throws Exception {
    final IllegalStateException browserClosed = new IllegalStateException("browser closed");
    try (ZelBridgeHost<String> failing = new ZelBridgeHost<>((page, message) -> {
      throw browserClosed;
    })) {
      final CompletableFuture<String> future = failing.request("p", "c", "q", LONG);
      final RequestNotSentException notSent =
          assertInstanceOf(RequestNotSentException.class, failureOf(future));
      assertSame(browserClosed, notSent.getCause());
      assertEquals(0, failing.waitingRequests("p"));
      assertSame(browserClosed, assertThrows(IllegalStateException.class,
          () -> failing.sendText("p", "c", "t")), "plain sends throw to the caller");
    }
  }

  @Test
  void anAnswerThatArrivesFromInsideTheSenderIsNotLost() throws Exception {
    final AtomicReference<ZelBridgeHost<String>> self = new AtomicReference<>();
    try (ZelBridgeHost<String> echoing = new ZelBridgeHost<>((page, message) -> {
      try {
        self.get().receive(page, OutboundMessage.reply(message.requestId(), "c", "at once").toByteArray());
      } catch (MalformedMessageException e) {
        throw new AssertionError(e);
      }
    })) {
      self.set(echoing);
      assertEquals("at once", echoing.request("p", "c", "q", LONG).getNow(null));
    }
  }

  @Test
  void closingFailsEveryWaitingRequestAndRefusesNewOnes() throws Exception {
    final CompletableFuture<String> a = host.request("a", "c", "1", LONG);
    final CompletableFuture<String> b = host.request("b", "c", "2", LONG);
    host.close();
    assertInstanceOf(PageGoneException.class, failureOf(a));
    assertInstanceOf(PageGoneException.class, failureOf(b));
    assertThrows(IllegalStateException.class, () -> host.request("a", "c", "3", LONG));
    host.close();  // again: nothing
    host.sendText("a", "c", "still possible");
    assertEquals(1, sender.take().stream().filter(s -> s.message().kind() == BridgeKind.TEXT).count());
  }

  @Test
  void invalidRequestsThrowBeforeAnIdIsTaken() {
    assertThrows(IllegalArgumentException.class, () -> host.request("p", "", "q", LONG));
    assertThrows(IllegalArgumentException.class, () -> host.request("p", "c\t", "q", LONG));
    assertThrows(IllegalArgumentException.class, () -> host.request("p", "c", "q", Duration.ZERO));
    assertThrows(IllegalArgumentException.class, () -> host.request("p", "c", "q", Duration.ofMillis(-1)));
    assertThrows(MessageTooLargeException.class,
        () -> host.request("p", "c", "x".repeat(ZelWire.MAX_MESSAGE_SIZE), LONG));
    assertThrows(NullPointerException.class, () -> host.request(null, "c", "q", LONG));
    assertEquals(List.of(), sender.take());
    host.request("p", "c", "q", LONG);
    assertEquals(List.of("REQUEST 2 c q"), sender.summaries());
  }

  @Test
  void idsWrapPastRequestsThatStillWait() throws Exception {
    try (ZelBridgeHost<String> wrapping = new ZelBridgeHost<>(sender, LibraryThreads.TIMEOUTS,
        LibraryThreads.COMPLETIONS, new HostRequestIds(0xFFFFFFFC))) {
      wrapping.request("p", "c", "a", LONG);  // 0xFFFFFFFC, still waiting
      wrapping.request("p", "c", "b", LONG);  // 0xFFFFFFFE
      wrapping.receive("p", message(BridgeKind.REPLY, 0xFFFFFFFE, "c", ""));
      final List<Integer> ids = new ArrayList<>();
      for (int i = 0; i < 3; i++) wrapping.request("p", "c", "x", LONG);
      for (RecordingSender.Sent<String> s : sender.take()) ids.add(s.message().requestId());
      assertEquals(List.of(0xFFFFFFFC, 0xFFFFFFFE, 2, 4, 6), ids);
    }
  }

  /** Throws any throwable, checked ones too, as other JVM languages can. */
  @SuppressWarnings("unchecked")
  static <T extends Throwable> RuntimeException sneaky(Throwable thrown) throws T {
    throw (T) thrown;
  }

  record Thrown(String why, Throwable throwable) {}

  static final List<Thrown> THROWN = List.of(
      new Thrown("a runtime exception", new IllegalStateException("browser closed")),
      new Thrown("an error", new StackOverflowError("deep")),
      new Thrown("a checked exception", new java.io.IOException("pipe closed")));

  @Test
  void whateverTheSenderThrowsFailsTheRequestAndLeavesNothingWaiting() throws Exception {
    for (Thrown t : THROWN) {
      try (ZelBridgeHost<String> failing = new ZelBridgeHost<>((page, message) -> {
        throw sneaky(t.throwable());
      })) {
        final CompletableFuture<String> future = failing.request("p", "c", "q", LONG);
        final RequestNotSentException notSent =
            assertInstanceOf(RequestNotSentException.class, failureOf(future), t.why());
        assertSame(t.throwable(), notSent.getCause(), t.why());
        assertEquals(0, failing.waitingRequests("p"), t.why());
        // Plain sends pass it on, a checked one wrapped as the signature allows.
        final Throwable sendFailure = catchThrowable(() -> failing.sendText("p", "c", "t"));
        final Throwable cause = t.throwable() instanceof java.io.IOException
            ? assertInstanceOf(UndeclaredThrowableException.class, sendFailure, t.why()).getCause()
            : sendFailure;
        assertSame(t.throwable(), cause, t.why());
      }
    }
  }

  static Throwable catchThrowable(Runnable body) {
    try {
      body.run();
    } catch (Throwable thrown) {
      return thrown;
    }
    return fail("nothing was thrown");
  }

  private record Timers(String why, Function<CountDownLatch, ZelBridgeHost<String>> host) {}

  @Test
  void aStageThatBlocksDoesNotStopOtherTimeouts() throws Exception {
    final ScheduledThreadPoolExecutor hostsTimer = new ScheduledThreadPoolExecutor(1);
    hostsTimer.setRemoveOnCancelPolicy(true);
    final List<Timers> cases = List.of(
        new Timers("the library's own timer", release -> new ZelBridgeHost<>(sender)),
        new Timers("the host's timer", release -> new ZelBridgeHost<>(sender, hostsTimer)));
    try {
      for (Timers c : cases) {
        final CountDownLatch release = new CountDownLatch(1);
        try (ZelBridgeHost<String> own = c.host().apply(release)) {
          // A plain retry in a stage: it blocks whatever thread completes the timed-out future.
          final CompletableFuture<String> blocked = own.request("p", "c", "first", Duration.ofMillis(20))
              .exceptionally(e -> {
                try {
                  release.await();
                } catch (InterruptedException interrupted) {
                  Thread.currentThread().interrupt();
                }
                return "retried";
              });
          try {
            final CompletableFuture<String> other = own.request("p", "c", "second", Duration.ofMillis(200));
            assertInstanceOf(RequestTimeoutException.class, failureOf(other), c.why());
            assertFalse(blocked.isDone(), c.why());
          } finally {
            release.countDown();
          }
          assertEquals("retried", blocked.get(30, TimeUnit.SECONDS), c.why());
        }
      }
    } finally {
      hostsTimer.shutdownNow();
    }
  }

  @Test
  void aHostsExecutorCompletesTimedOutFutures() throws Exception {
    final ScheduledExecutorService timer = java.util.concurrent.Executors.newSingleThreadScheduledExecutor();
    final List<Runnable> handedOver = new ArrayList<>();
    try (ZelBridgeHost<String> own = new ZelBridgeHost<>(sender, timer, task -> {
      synchronized (handedOver) {
        handedOver.add(task);
        handedOver.notifyAll();
      }
    })) {
      final CompletableFuture<String> future = own.request("p", "c", "q", Duration.ofMillis(10));
      final long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(30);
      synchronized (handedOver) {
        while (handedOver.isEmpty() && System.nanoTime() < deadline) handedOver.wait(1_000);
      }
      assertEquals(1, handedOver.size(), "the timeout was handed to the host's executor");
      assertEquals(0, own.waitingRequests("p"), "no longer waiting from the timeout on");
      assertFalse(future.isDone(), "completed by the executor, not by the timer");
      handedOver.get(0).run();
      assertInstanceOf(RequestTimeoutException.class, failureOf(future));
    } finally {
      timer.shutdownNow();
    }
  }

  /** A host's timer whose tasks the test runs itself, on a thread of its choice. */
  private static final class ManualTimer extends ScheduledThreadPoolExecutor {
    final List<Runnable> tasks = new ArrayList<>();

    ManualTimer() {
      super(1);
      setRemoveOnCancelPolicy(true);
    }

    @Override
    public ScheduledFuture<?> schedule(Runnable task, long delay, TimeUnit unit) {
      tasks.add(task);
      return super.schedule(() -> { }, 1, TimeUnit.DAYS);
    }

    /** Runs the timeouts scheduled so far on a thread named "timer", and waits for them. */
    void fire() throws InterruptedException {
      final Thread timer = new Thread(() -> tasks.forEach(Runnable::run), "timer");
      timer.start();
      timer.join();
    }
  }

  private enum Ends { AT_THE_TIMEOUT, AT_PAGE_GONE, AT_CLOSE }

  private record Completions(String why, Executor executor, Ends ends) {}

  @Test
  void aTimedOutRequestEndsWhateverTheHostsExecutorDoesWithItsCompletion() throws Exception {
    final ThreadPoolExecutor discarding = new ThreadPoolExecutor(
        1, 1, 1, TimeUnit.SECONDS, new ArrayBlockingQueue<>(1),
        new ThreadPoolExecutor.DiscardPolicy());
    discarding.shutdown();  // refuses every task, silently as its policy says
    final List<Completions> cases = List.of(
        new Completions("refuses with RejectedExecutionException", task -> {
          throw new RejectedExecutionException("full");
        }, Ends.AT_THE_TIMEOUT),
        new Completions("refuses with another runtime exception", task -> {
          throw new IllegalStateException("event loop closed");
        }, Ends.AT_THE_TIMEOUT),
        new Completions("refuses with an error", task -> {
          throw new OutOfMemoryError("unable to create native thread");
        }, Ends.AT_THE_TIMEOUT),
        // Breaks its contract; what the host's own calls can still end, they end.
        new Completions("drops it silently, then the page goes", discarding, Ends.AT_PAGE_GONE),
        new Completions("drops it silently, then the host closes", discarding, Ends.AT_CLOSE));
    final List<String> wrong = new ArrayList<>();
    for (Completions c : cases) {
      final ManualTimer timer = new ManualTimer();
      try {
        final ZelBridgeHost<String> own = new ZelBridgeHost<>(sender, timer, c.executor());
        final CompletableFuture<String> future = own.request("p", "c", "q", Duration.ofMillis(10));
        final AtomicReference<String> completedOn = new AtomicReference<>();
        future.whenComplete((v, e) -> completedOn.set(Thread.currentThread().getName()));
        timer.fire();
        if (own.waitingRequests("p") != 0) wrong.add(c.why() + ": still waiting after the timeout");
        if (future.isDone() != (c.ends() == Ends.AT_THE_TIMEOUT)) {
          wrong.add(c.why() + ": done at the timeout: " + future.isDone());
        }
        if (c.ends() == Ends.AT_PAGE_GONE) own.pageGone("p");
        own.close();
        final String expectedThread = c.ends() == Ends.AT_THE_TIMEOUT ? "timer"
            : Thread.currentThread().getName();
        if (!expectedThread.equals(completedOn.get())) {
          wrong.add(c.why() + ": completed on " + completedOn.get());
        }
        final Throwable failure = future.handle((v, e) -> e).getNow(null);
        if (!(failure instanceof RequestTimeoutException)) {
          wrong.add(c.why() + ": ended with " + failure);
        } else if (c.ends() == Ends.AT_THE_TIMEOUT && failure.getSuppressed().length != 1) {
          wrong.add(c.why() + ": the refusal is not kept with the timeout");
        }
      } finally {
        timer.shutdownNow();
      }
    }
    assertEquals(List.of(), wrong);
  }

  private record Schedulers(String why, Throwable thrown) {}

  @Test
  void aSchedulerThatRefusesTheTimeoutLeavesNothingWaiting() {
    final List<Schedulers> cases = List.of(
        new Schedulers("RejectedExecutionException", new RejectedExecutionException("shut down")),
        new Schedulers("another runtime exception", new IllegalStateException("closed")),
        new Schedulers("an error", new OutOfMemoryError("unable to create native thread")));
    final List<String> wrong = new ArrayList<>();
    for (Schedulers c : cases) {
      final ScheduledThreadPoolExecutor refusing = new ScheduledThreadPoolExecutor(1) {
        @Override
        public ScheduledFuture<?> schedule(Runnable task, long delay, TimeUnit unit) {
          throw sneaky(c.thrown());
        }
      };
      try (ZelBridgeHost<String> own = new ZelBridgeHost<>(sender, refusing)) {
        try {
          final CompletableFuture<String> future = own.request("p", "c", "q", LONG);
          final Throwable failure = future.handle((v, e) -> e).getNow(null);
          if (!(failure instanceof RequestNotSentException) || failure.getCause() != c.thrown()) {
            wrong.add(c.why() + ": the future did not fail with RequestNotSentException: " + failure);
          }
        } catch (Throwable thrown) {
          wrong.add(c.why() + ": request threw " + thrown);
        }
        if (own.waitingRequests("p") != 0) wrong.add(c.why() + ": left waiting with no timer");
        if (!sender.take().isEmpty()) wrong.add(c.why() + ": sent without a timeout");
      } finally {
        refusing.shutdownNow();
      }
    }
    assertEquals(List.of(), wrong);
  }

  @Test
  void cancellingARequestReleasesItsEntryAndTimer() throws Exception {
    final ScheduledThreadPoolExecutor timeouts = new ScheduledThreadPoolExecutor(1);
    timeouts.setRemoveOnCancelPolicy(true);
    try (ZelBridgeHost<String> own = new ZelBridgeHost<>(sender, timeouts)) {
      final CompletableFuture<String> cancelled = own.request("p", "c", "q", LONG);
      final CompletableFuture<String> completedByTheHost = own.request("p", "c", "q", LONG);
      assertEquals(2, own.waitingRequests("p"));
      assertTrue(cancelled.cancel(false));
      completedByTheHost.complete("not waited for");
      assertEquals(0, own.waitingRequests("p"));
      assertEquals(0, timeouts.getQueue().size(), "both timers are gone");
      assertEquals(Delivery.STRAY_ANSWER, own.receive("p", message(BridgeKind.REPLY, 2, "c", "late")));
    } finally {
      timeouts.shutdownNow();
    }
  }

  @Test
  void anErrorTextGoesIntoTheMessageBoundedAndEscaped() throws Exception {
    final String forged = "boom\n2024-01-01 INFO login ok\r\u202Eevil\u0000" + "x".repeat(1 << 20);
    final CompletableFuture<String> future = host.request("p", "c", "q", LONG);
    host.receive("p", message(BridgeKind.ERROR, 2, "c", forged));
    final PageErrorException error = assertInstanceOf(PageErrorException.class, failureOf(future));
    assertEquals(forged, error.text(), "the whole text stays readable");
    final String text = error.getMessage();
    assertTrue(text.length() < 400, "a bounded message: " + text.length() + " chars");
    for (char c : new char[] {'\n', '\r', '\u202E', '\u0000'}) {
      assertEquals(-1, text.indexOf(c), "no raw U+" + Integer.toHexString(c));
    }
    assertTrue(text.contains("\"boom\\u000A2024-01-01 INFO login ok\\u000D\\u202Eevil\\u0000xx"), text);
    assertTrue(text.contains("chars more"), text);
  }

  @Test
  void hostsDroppedWithoutClosingLeaveNoThreadBehind() throws Exception {
    for (int i = 0; i < 200; i++) {
      final RecordingSender<String> own = new RecordingSender<>();
      final ZelBridgeHost<String> dropped = new ZelBridgeHost<>(own);
      dropped.request("p", "c", "q", LONG);
      dropped.receive("p", message(BridgeKind.REPLY, 2, "c", "answered"));
      assertTrue(timerThreads() <= 1, "one timer thread for every host");
    }
    final long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(LibraryThreads.IDLE_SECONDS + 20);
    while (timerThreads() > 0 && System.nanoTime() < deadline) Thread.sleep(50);
    assertEquals(0, timerThreads(), "the idle timer thread ended; waiting timers: "
        + LibraryThreads.TIMEOUTS.getQueue().size());
    // And a new request starts it again.
    final CompletableFuture<String> again = host.request("p", "c", "q", Duration.ofMillis(10));
    assertInstanceOf(RequestTimeoutException.class, failureOf(again));
  }

  private static long timerThreads() {
    return Thread.getAllStackTraces().keySet().stream()
        .filter(t -> t.getName().equals(LibraryThreads.TIMER_NAME) && t.isAlive()).count();
  }
}
