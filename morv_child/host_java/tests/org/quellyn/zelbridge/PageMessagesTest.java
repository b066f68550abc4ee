package org.quellyn.zelbridge;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.quellyn.zelbridge.Wire.concat;
import static org.quellyn.zelbridge.Wire.header;
import static org.quellyn.zelbridge.Wire.message;

import java.lang.reflect.UndeclaredThrowableException;
import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.Test;
import org.quellyn.zelbridge.ZelBridgeHost.Delivery;

/** What pages send: text and binary to the host's handlers, page requests answered once. */
class PageMessagesTest {
  private final RecordingSender<String> sender = new RecordingSender<>();
  private final ZelBridgeHost<String> host = new ZelBridgeHost<>(sender);

  @Test
  void textAndBinaryGoToTheirChannelsHandlersOrAreDropped() throws Exception {
    final List<String> got = new ArrayList<>();
    host.onText("chat", (page, channel, text) -> got.add(page + " " + channel + " " + text));
    host.onBinary("blob", (page, channel, bytes) -> {
      final byte[] copy = new byte[bytes.remaining()];
      bytes.get(copy);
      got.add(page + " " + channel + " " + copy.length + " bytes, read-only " + bytes.isReadOnly());
    });
    assertEquals(Delivery.DELIVERED, host.receive("p1", message(BridgeKind.TEXT, 0, "chat", "hi \u00e9")));
    assertEquals(Delivery.DELIVERED,
        host.receive("p1", ByteBuffer.wrap(OutboundMessage.binary("blob", new byte[3]).toByteArray())));
    assertEquals(Delivery.NO_HANDLER, host.receive("p1", message(BridgeKind.TEXT, 0, "other", "x")));
    assertEquals(Delivery.NO_HANDLER, host.receive("p1", message(BridgeKind.BINARY, 0, "chat", "x")));
    assertEquals(List.of("p1 chat hi \u00e9", "p1 blob 3 bytes, read-only true"), got);
    assertEquals(List.of(), sender.take(), "nothing is answered to text or binary");
    // Registering again replaces; null removes.
    host.onText("chat", (page, channel, text) -> got.add("second " + text));
    host.receive("p1", message(BridgeKind.TEXT, 0, "chat", "a"));
    host.onText("chat", null);
    assertEquals(Delivery.NO_HANDLER, host.receive("p1", message(BridgeKind.TEXT, 0, "chat", "b")));
    assertEquals("second a", got.get(got.size() - 1));
  }

  @Test
  void aMalformedMessageReachesNoHandler() {
    host.onText("chat", (page, channel, text) -> {
      throw new AssertionError("delivered");
    });
    final byte[] wrongVersion = message(BridgeKind.TEXT, 0, "chat", "hi");
    wrongVersion[0] = 2;
    final MalformedMessageException e =
        assertThrows(MalformedMessageException.class, () -> host.receive("p", wrongVersion));
    assertEquals(MalformedMessageException.Reason.UNKNOWN_VERSION, e.reason());
    assertThrows(MalformedMessageException.class, () -> host.receive("p", (ByteBuffer) null));
    assertEquals(List.of(), sender.take());
  }

  @Test
  void aPageRequestIsAnsweredOnceWithItsIdAndChannel() throws Exception {
    final AtomicReference<PageRequest<String>> held = new AtomicReference<>();
    host.onRequest("db", held::set);
    assertEquals(Delivery.DELIVERED, host.receive("p", message(BridgeKind.REQUEST, 7, "db", "q \u00e9")));
    final PageRequest<String> request = held.get();
    assertEquals("p", request.page());
    assertEquals(7, request.requestId());
    assertEquals("db", request.channel());
    assertEquals("q \u00e9", request.text());
    assertFalse(request.isAnswered());
    assertEquals(List.of(), sender.take(), "no answer until the host gives one");

    assertEquals(PageRequest.Outcome.SENT, request.reply("rows \u00e9"));
    assertEquals(PageRequest.Outcome.ANSWERED_BEFORE, request.reply("again"));
    assertEquals(PageRequest.Outcome.ANSWERED_BEFORE, request.fail("too late"));
    assertTrue(request.isAnswered());
    final List<RecordingSender.Sent<String>> sent = sender.take();
    assertEquals(1, sent.size());
    assertEquals("p", sent.get(0).page());
    assertEquals("REPLY 7 db rows \u00e9", sent.get(0).summary());
  }

  @Test
  void failingAPageRequestAndAnswersThatAreTooLarge() throws Exception {
    final AtomicReference<PageRequest<String>> held = new AtomicReference<>();
    host.onRequest("db", held::set);
    host.receive("p", message(BridgeKind.REQUEST, 0xFFFFFFFF, "db", ""));
    final String tooLarge = "x".repeat(ZelWire.MAX_MESSAGE_SIZE);
    assertThrows(MessageTooLargeException.class, () -> held.get().reply(tooLarge));
    assertFalse(held.get().isAnswered(), "still open for another answer");
    assertEquals(PageRequest.Outcome.SENT, held.get().fail("ACCESS_DENIED"));
    assertEquals(List.of("ERROR 4294967295 db ACCESS_DENIED"), sender.summaries());
  }

  @Test
  void theAnswerEchoesAChannelThatIsNotPrintableAsciiByteForByte() throws Exception {
    final byte[] channel = {'d', 0x01, (byte) 0xE9};
    final byte[] request = concat(header(1, 2, 9, 3, 1), channel, new byte[] {'q'});
    host.receive("p", request);  // no handler registered under that name
    final InboundMessage answer = sender.take().get(0).message();
    assertEquals(BridgeKind.ERROR, answer.kind());
    assertArrayEquals(channel, answer.channelBytes());
    assertEquals("NO_HANDLER:d\u0001\u00e9", answer.payloadText());
  }

  @Test
  void withoutAHandlerThePageRequestIsFailedAtOnce() throws Exception {
    assertEquals(Delivery.NO_HANDLER, host.receive("p", message(BridgeKind.REQUEST, 3, "prefs", "q")));
    assertEquals(List.of("ERROR 3 prefs NO_HANDLER:prefs"), sender.summaries());
  }

  @Test
  void whateverAHandlerThrowsComesOutOfReceiveAndLeavesNoRequestUnanswered() throws Exception {
    int id = 1;
    for (HostRequestTest.Thrown t : HostRequestTest.THROWN) {
      host.onRequest("a", request -> {
        throw HostRequestTest.sneaky(t.throwable());
      });
      host.onRequest("b", request -> {
        request.reply("done");
        throw HostRequestTest.sneaky(t.throwable());
      });
      host.onText("t", (page, channel, text) -> {
        throw HostRequestTest.sneaky(t.throwable());
      });
      host.onBinary("y", (page, channel, bytes) -> {
        throw HostRequestTest.sneaky(t.throwable());
      });
      final List<byte[]> messages = List.of(message(BridgeKind.REQUEST, id, "a", ""),
          message(BridgeKind.REQUEST, id + 2, "b", ""), message(BridgeKind.TEXT, 0, "t", ""),
          message(BridgeKind.BINARY, 0, "y", ""));
      for (byte[] m : messages) {
        final Throwable out = HostRequestTest.catchThrowable(() -> {
          try {
            host.receive("p", m);
          } catch (MalformedMessageException e) {
            throw new AssertionError(e);
          }
        });
        // As it was thrown; a checked exception wrapped, as receive's signature allows.
        final Throwable cause = t.throwable() instanceof java.io.IOException
            ? assertInstanceOf(UndeclaredThrowableException.class, out, t.why()).getCause()
            : out;
        assertSame(t.throwable(), cause, t.why());
      }
      assertEquals(List.of("ERROR " + id + " a HANDLER_ERROR", "REPLY " + (id + 2) + " b done"),
          sender.summaries(), t.why());
      id += 4;
    }
  }

  @Test
  void anAnswerAfterThePageWentAwaySendsNothing() throws Exception {
    final List<PageRequest<String>> held = new ArrayList<>();
    host.onRequest("db", held::add);
    host.receive("p", message(BridgeKind.REQUEST, 1, "db", "old document"));
    host.receive("q", message(BridgeKind.REQUEST, 1, "db", "another page"));
    host.pageGone("p");
    // The browser's next document, maybe in a new renderer process: its ids start at 1 again.
    host.receive("p", message(BridgeKind.REQUEST, 1, "db", "new document"));
    final PageRequest<String> old = held.get(0);
    assertEquals(PageRequest.Outcome.PAGE_GONE, old.reply("meant for the old document"));
    assertEquals(PageRequest.Outcome.PAGE_GONE, old.fail("so is this"));
    assertFalse(old.isAnswered());
    assertEquals(List.of(), sender.take(), "nothing reaches the next document");
    assertEquals(PageRequest.Outcome.SENT, held.get(2).reply("for the new document"));
    assertEquals(PageRequest.Outcome.SENT, held.get(1).reply("the other page is still there"));
    assertEquals(PageRequest.Outcome.PAGE_GONE, old.reply("still nothing"));
    assertEquals(List.of("REPLY 1 db for the new document", "REPLY 1 db the other page is still there"),
        sender.summaries());
    assertEquals(List.of("p", "q"), List.of(held.get(2).page(), held.get(1).page()));
  }

  @Test
  void aSendThatFailsLeavesTheRequestOpen() throws Exception {
    for (HostRequestTest.Thrown t : HostRequestTest.THROWN) {
      final List<String> sent = new ArrayList<>();
      final boolean[] failNext = {true};
      final ZelBridgeHost<String> flaky = new ZelBridgeHost<>((page, message) -> {
        if (failNext[0]) {
          failNext[0] = false;
          throw HostRequestTest.sneaky(t.throwable());
        }
        sent.add(message.toString());
      });
      final AtomicReference<PageRequest<String>> held = new AtomicReference<>();
      flaky.onRequest("db", held::set);
      flaky.receive("p", message(BridgeKind.REQUEST, 3, "db", "q"));
      final Throwable out = HostRequestTest.catchThrowable(() -> held.get().reply("rows"));
      final Throwable cause = t.throwable() instanceof java.io.IOException
          ? assertInstanceOf(UndeclaredThrowableException.class, out, t.why()).getCause()
          : out;
      assertSame(t.throwable(), cause, t.why());
      assertFalse(held.get().isAnswered(), t.why() + ": nothing went out");
      assertEquals(PageRequest.Outcome.SENT, held.get().fail("DB_DOWN"), t.why());
      assertEquals(1, sent.size(), t.why());
    }
  }

  @Test
  void everyValidTextFitsAnExactSizeRegion() throws Exception {
    // A lone high surrogate at the end of the first 4096-char chunk, a pair right after it.
    final String text = "a".repeat(4095) + "\uD800" + "\uD83D\uDE00";
    final List<String> written = new ArrayList<>();
    final ZelBridgeHost<String> exact = new ZelBridgeHost<>((page, message) -> {
      final ByteBuffer region = ByteBuffer.allocateDirect(message.size());  // shared memory
      message.writeTo(region);
      try {
        written.add(ZelWire.decode(region.flip()).payloadText());
      } catch (MalformedMessageException e) {
        throw new AssertionError(e);
      }
    });
    final AtomicReference<PageRequest<String>> held = new AtomicReference<>();
    exact.onRequest("db", held::set);
    exact.receive("p", message(BridgeKind.REQUEST, 5, "db", ""));
    assertEquals(PageRequest.Outcome.SENT, held.get().reply(text));
    assertEquals(List.of("a".repeat(4095) + "\uFFFD\uD83D\uDE00"), written);
  }

  @Test
  void aRefusedFramesRequestIsAnsweredAndItsOtherMessagesDropped() throws Exception {
    host.onText("chat", (page, channel, text) -> {
      throw new AssertionError("a refused message was delivered");
    });
    host.onRequest("db", request -> {
      throw new AssertionError("a refused request was delivered");
    });
    assertEquals(Delivery.REFUSED, host.refuse("p", message(BridgeKind.REQUEST, 9, "db", "q")));
    assertEquals(Delivery.REFUSED, host.refuse("p", ByteBuffer.wrap(message(BridgeKind.TEXT, 0, "chat", "hi"))));
    final CompletableFuture<String> waiting = host.request("p", "db", "q", java.time.Duration.ofMinutes(10));
    assertEquals(Delivery.REFUSED, host.refuse("p", message(BridgeKind.REPLY, 2, "db", "forged")));
    assertFalse(waiting.isDone(), "an answer from a refused frame completes nothing");
    assertEquals(List.of("ERROR 9 db REFUSED", "REQUEST 2 db q"), sender.summaries());
    assertThrows(MalformedMessageException.class, () -> host.refuse("p", new byte[3]));
    host.close();
  }

  @Test
  void aRequestHeldPastItsRegionIsIntact() throws Exception {
    final AtomicReference<PageRequest<String>> held = new AtomicReference<>();
    host.onRequest("db", held::set);
    final ByteBuffer region = ByteBuffer.allocateDirect(64);
    region.put(message(BridgeKind.REQUEST, 5, "db", "query")).flip();
    host.receive("p", region);
    region.clear();
    for (int i = 0; i < region.capacity(); i++) region.put(i, (byte) 0);  // the region is reused
    assertEquals("query", held.get().text());
    held.get().reply("ok");
    assertEquals(List.of("REPLY 5 db ok"), sender.summaries());
  }

  @Test
  void manyThreadsAnsweringOneRequestSendExactlyOneAnswer() throws Exception {
    for (int round = 0; round < 200; round++) {
      final AtomicReference<PageRequest<String>> held = new AtomicReference<>();
      host.onRequest("r", held::set);
      host.receive("p", message(BridgeKind.REQUEST, 2 * round + 1, "r", ""));
      final CountDownLatch start = new CountDownLatch(1);
      final List<Thread> threads = new ArrayList<>();
      final int[] answered = new int[1];
      for (int t = 0; t < 8; t++) {
        final int which = t;
        threads.add(new Thread(() -> {
          try {
            start.await();
          } catch (InterruptedException e) {
            return;
          }
          final boolean mine = (which % 2 == 0 ? held.get().reply("r" + which)
              : held.get().fail("f" + which)) == PageRequest.Outcome.SENT;
          if (mine) {
            synchronized (answered) {
              answered[0]++;
            }
          }
        }));
      }
      threads.forEach(Thread::start);
      start.countDown();
      for (Thread thread : threads) thread.join();
      assertEquals(1, answered[0]);
      assertEquals(1, sender.take().size());
    }
  }
}
