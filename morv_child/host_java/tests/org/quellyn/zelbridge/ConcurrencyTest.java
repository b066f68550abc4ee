package org.quellyn.zelbridge;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.time.Duration;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.Test;

/**
 * Many threads at once: the host's requests to several pages, answered by "renderer" threads
 * (some twice, some never), timeouts, pages going away, and page requests answered from a
 * pool. Every host request ends exactly once with its own answer or a failure, nothing is
 * left waiting, and every page request gets exactly one answer, unless its page went away
 * first: then it gets none.
 */
class ConcurrencyTest {
  private static final List<String> PAGES = List.of("p0", "p1", "p2", "p3");
  private static final int REQUESTERS = 8;
  private static final int REQUESTS_EACH = 2000;

  private record Sent(String page, OutboundMessage message) {}

  @Test
  void everyRequestEndsExactlyOnceWithItsOwnOutcome() throws Exception {
    final BlockingQueue<Sent> toRenderers = new LinkedBlockingQueue<>();
    final Map<String, AtomicInteger> pageAnswers = new ConcurrentHashMap<>();
    final Map<String, AtomicInteger> answersSent = new ConcurrentHashMap<>();
    final Map<String, AtomicInteger> answersTooLate = new ConcurrentHashMap<>();
    final AtomicInteger pageRequests = new AtomicInteger();
    final ZelBridgeHost<String> host = new ZelBridgeHost<>((page, message) -> {
      if (message.kind() == BridgeKind.REQUEST) {
        toRenderers.add(new Sent(page, message));
      } else {
        pageAnswers.computeIfAbsent(page + "/" + message.requestId(), k -> new AtomicInteger())
            .incrementAndGet();
      }
    });
    final ExecutorService answerPool = Executors.newFixedThreadPool(4);
    host.onRequest("ask", request -> answerPool.execute(() -> {
      // Two threads race to answer; only one may get through, unless the page went away.
      final String key = request.page() + "/" + request.requestId();
      answerPool.execute(() -> count(request.fail("second"), key, answersSent, answersTooLate));
      count(request.reply("first"), key, answersSent, answersTooLate);
    }));

    final List<Throwable> threadFailures = Collections.synchronizedList(new ArrayList<>());
    final List<Thread> renderers = new ArrayList<>();
    final Sent stop = new Sent("", null);
    for (int r = 0; r < 4; r++) {
      final int which = r;
      renderers.add(new Thread(() -> {
        try {
          final Random random = new Random(which);
          while (true) {
            final Sent sent = toRenderers.take();
            if (sent == stop) return;
            final OutboundMessage request = sent.message();
            final String payload = ZelWire.decode(request.toByteArray()).payloadText();
            final int id = request.requestId();
            final int choice = Math.floorMod(payload.hashCode(), 3);
            if (choice == 2) continue;  // never answered: a timeout or a page gone ends it
            final OutboundMessage answer = choice == 0
                ? OutboundMessage.reply(id, "ask", "re:" + payload)
                : OutboundMessage.error(id, "ask", "err:" + payload);
            host.receive(sent.page(), answer.toByteArray());
            if (random.nextInt(4) == 0) host.receive(sent.page(), answer.toByteArray());  // stray
            // A page request now and then, from this renderer thread (odd ids, as pages use).
            if (random.nextInt(2) == 0) {
              final int pageId = 2 * pageRequests.getAndIncrement() + 1;
              host.receive(sent.page(), OutboundMessage.request(pageId, "ask", "q").toByteArray());
            }
          }
        } catch (Throwable t) {
          threadFailures.add(t);
        }
      }, "renderer-" + r));
    }
    renderers.forEach(Thread::start);

    final Map<String, CompletableFuture<String>> futures = new ConcurrentHashMap<>();
    final Map<String, AtomicInteger> endings = new ConcurrentHashMap<>();
    final List<Thread> requesters = new ArrayList<>();
    for (int t = 0; t < REQUESTERS; t++) {
      final int which = t;
      requesters.add(new Thread(() -> {
        final Random random = new Random(100 + which);
        try {
          for (int n = 0; n < REQUESTS_EACH; n++) {
            final String page = PAGES.get(random.nextInt(PAGES.size()));
            final String text = page + "#" + which + "#" + n;
            final Duration timeout = random.nextInt(5) == 0 ? Duration.ofMillis(20) : Duration.ofMinutes(10);
            final CompletableFuture<String> future = host.request(page, "ask", text, timeout);
            final AtomicInteger ended = new AtomicInteger();
            endings.put(text, ended);
            futures.put(text, future);
            future.whenComplete((reply, error) -> ended.incrementAndGet());
            if (random.nextInt(500) == 0) host.pageGone(PAGES.get(random.nextInt(PAGES.size())));
          }
        } catch (Throwable e) {
          threadFailures.add(e);
        }
      }, "requester-" + t));
    }
    requesters.forEach(Thread::start);
    for (Thread thread : requesters) thread.join();
    for (int i = 0; i < renderers.size(); i++) toRenderers.add(stop);
    for (Thread thread : renderers) thread.join();
    // The requests nobody answered and that have a long timeout: their pages go away.
    for (String page : PAGES) host.pageGone(page);

    assertEquals(List.of(), threadFailures);
    assertEquals(REQUESTERS * REQUESTS_EACH, futures.size());
    for (Map.Entry<String, CompletableFuture<String>> entry : futures.entrySet()) {
      final String text = entry.getKey();
      final CompletableFuture<String> future = entry.getValue();
      future.handle((reply, error) -> null).get(30, TimeUnit.SECONDS);
      assertEquals(1, endings.get(text).get(), text);
      if (!future.isCompletedExceptionally()) {
        assertEquals("re:" + text, future.get(), "the answer to this very request");
      } else {
        final Throwable error = future.handle((reply, e) -> e).get();
        if (error instanceof PageErrorException pageError) {
          assertEquals("err:" + text, pageError.text());
        } else {
          assertTrue(error instanceof RequestTimeoutException || error instanceof PageGoneException,
              text + ": " + error);
        }
      }
    }
    for (String page : PAGES) assertEquals(0, host.waitingRequests(page));

    answerPool.shutdown();
    assertTrue(answerPool.awaitTermination(30, TimeUnit.SECONDS));
    assertTrue(pageRequests.get() > 1000, "page requests were made: " + pageRequests.get());
    assertEquals(answersSent.keySet(), pageAnswers.keySet(), "what the answers said was sent was");
    for (Map.Entry<String, AtomicInteger> answer : pageAnswers.entrySet()) {
      assertEquals(1, answer.getValue().get(), "page request " + answer.getKey());
      assertEquals(1, answersSent.get(answer.getKey()).get(), "page request " + answer.getKey());
    }
    // The rest had their page go away before either answer got through.
    assertEquals(pageRequests.get(), pageAnswers.size() + answersTooLate.keySet().stream()
        .filter(key -> !answersSent.containsKey(key)).count(), "every page request ended");
    host.close();
  }

  private static void count(PageRequest.Outcome outcome, String key,
      Map<String, AtomicInteger> sent, Map<String, AtomicInteger> tooLate) {
    if (outcome == PageRequest.Outcome.SENT) {
      sent.computeIfAbsent(key, k -> new AtomicInteger()).incrementAndGet();
    } else if (outcome == PageRequest.Outcome.PAGE_GONE) {
      tooLate.computeIfAbsent(key, k -> new AtomicInteger()).incrementAndGet();
    }
  }
}
