package org.quellyn.zelbridge;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.quellyn.zelbridge.Wire.concat;
import static org.quellyn.zelbridge.Wire.header;
import static org.quellyn.zelbridge.Wire.message;

import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.List;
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
  void aHandlerThatThrowsLeavesNoRequestUnanswered() throws Exception {
    final IllegalStateException bug = new IllegalStateException("bug");
    host.onRequest("a", request -> {
      throw bug;
    });
    host.onRequest("b", request -> {
      request.reply("done");
      throw bug;
    });
    assertSame(bug, assertThrows(IllegalStateException.class,
        () -> host.receive("p", message(BridgeKind.REQUEST, 1, "a", ""))));
    assertSame(bug, assertThrows(IllegalStateException.class,
        () -> host.receive("p", message(BridgeKind.REQUEST, 3, "b", ""))));
    assertEquals(List.of("ERROR 1 a HANDLER_ERROR", "REPLY 3 b done"), sender.summaries());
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
