package org.quellyn.zelbridge.smallheap;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.fail;

import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.time.Duration;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.quellyn.zelbridge.BridgeKind;
import org.quellyn.zelbridge.InboundMessage;
import org.quellyn.zelbridge.OutboundMessage;
import org.quellyn.zelbridge.UnreadableAnswerException;
import org.quellyn.zelbridge.ZelBridgeHost;
import org.quellyn.zelbridge.ZelWire;

/**
 * Run with a heap of 128 MiB (CTest does): a 48 MiB text holding one U+FFFD needs 96 MiB more
 * as a string, which the heap holding the message cannot give. Decoding runs out of memory for
 * real, and neither the host's request nor the page's is left without an end.
 */
class SmallHeapTest {
  private static final int PAYLOAD = 48 << 20;

  /** A message whose payload is ASCII with one U+FFFD at its start. */
  private static byte[] message(BridgeKind kind, int id, String channel) {
    final byte[] region = new byte[ZelWire.HEADER_SIZE + channel.length() + PAYLOAD];
    final ByteBuffer header = ByteBuffer.wrap(region).order(ByteOrder.LITTLE_ENDIAN);
    header.put((byte) 1).put((byte) kind.code()).putInt(id).putShort((short) channel.length())
        .putInt(PAYLOAD);
    for (int i = 0; i < channel.length(); i++) header.put((byte) channel.charAt(i));
    final int payload = header.position();
    Arrays.fill(region, payload, region.length, (byte) 'a');
    region[payload] = (byte) 0xEF;
    region[payload + 1] = (byte) 0xBF;
    region[payload + 2] = (byte) 0xBD;
    return region;
  }

  @Test
  void anAnswerThatCannotBeReadStillEndsItsRequest() throws Exception {
    final List<Integer> ids = new ArrayList<>();
    try (ZelBridgeHost<String> host = new ZelBridgeHost<>((page, m) -> ids.add(m.requestId()))) {
      final CompletableFuture<String> future = host.request("p", "big", "q", Duration.ofMinutes(10));
      assertThrows(OutOfMemoryError.class,
          () -> host.receive("p", message(BridgeKind.REPLY, ids.get(0), "big")));
      try {
        future.get(30, TimeUnit.SECONDS);
        fail("the request did not fail");
      } catch (ExecutionException e) {
        final UnreadableAnswerException unreadable =
            assertInstanceOf(UnreadableAnswerException.class, e.getCause());
        assertInstanceOf(OutOfMemoryError.class, unreadable.getCause());
      }
      assertEquals(0, host.waitingRequests("p"));
    }
  }

  @Test
  void aPageRequestThatCannotBeReadIsAnsweredWithHandlerError() throws Exception {
    final List<InboundMessage> answers = new ArrayList<>();
    try (ZelBridgeHost<String> host = new ZelBridgeHost<>((page, m) -> {
      try {
        answers.add(ZelWire.decode(m.toByteArray()));
      } catch (Exception e) {
        throw new AssertionError(e);
      }
    })) {
      host.onRequest("big", request -> fail("no request could be built"));
      assertThrows(OutOfMemoryError.class,
          () -> host.receive("p", message(BridgeKind.REQUEST, 7, "big")));
      assertEquals(1, answers.size(), "the page got an answer");
      assertEquals(BridgeKind.ERROR, answers.get(0).kind());
      assertEquals(7, answers.get(0).requestId());
      assertEquals("big", answers.get(0).channel());
      assertEquals("HANDLER_ERROR", answers.get(0).payloadText());
    }
    // A smaller text of the same kind is read as usual: the heap is small, not broken.
    assertEquals(OutboundMessage.text("c", "\uFFFD").size(), ZelWire.decode(
        OutboundMessage.text("c", "\uFFFD").toByteArray()).size());
  }
}
