package org.quellyn.zelbridge;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;
import static org.quellyn.zelbridge.Wire.message;

import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.ScheduledThreadPoolExecutor;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicReference;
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
}
