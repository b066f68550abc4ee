package org.quellyn.zelbridge;

import java.util.concurrent.atomic.AtomicBoolean;

/**
 * A request a page made with {@code zelBridge.request(channel, text)}. Answer it exactly once,
 * from any thread, now or later: {@link #reply} resolves the page's promise with a text,
 * {@link #fail} rejects it with an error text. The answer carries the request's id and
 * channel by construction; a second answer is refused and sends nothing.
 *
 * <p>Holds copies of what it needs (id, channel, text), so it may outlive the message's
 * shared-memory region. A page that goes away drops its pending promises; an answer sent
 * after that is ignored by the renderer (page request ids are not reused in a renderer
 * process), so answering late is harmless.
 *
 * @param <P> the host's page key
 */
public final class PageRequest<P> {
  private final PageSender<P> sender;
  private final P page;
  private final int requestId;
  private final byte[] channel;
  private final String channelName;
  private final String text;
  private final AtomicBoolean answered = new AtomicBoolean();

  PageRequest(PageSender<P> sender, P page, InboundMessage message) {
    this.sender = sender;
    this.page = page;
    this.requestId = message.requestId();
    this.channel = message.channelBytesShared();
    this.channelName = message.channel();
    this.text = message.payloadText();
  }

  /** The page key given to {@link ZelBridgeHost#receive}. */
  public P page() {
    return page;
  }

  /** The page's request id (odd from a real renderer), unsigned 32-bit in an int. */
  public int requestId() {
    return requestId;
  }

  /** The channel, one char per byte (see {@link InboundMessage#channel()}). */
  public String channel() {
    return channelName;
  }

  /** The request's text. */
  public String text() {
    return text;
  }

  /**
   * Resolves the page's promise with {@code text}.
   *
   * @return true when this call answered the request; false when it had been answered
   *     before (nothing is sent)
   * @throws MessageTooLargeException the answer would exceed the size limit; the request is
   *     still unanswered ({@link #fail} it instead)
   * @throws RuntimeException whatever the {@link PageSender} threw; the request counts as
   *     answered
   */
  public boolean reply(String text) {
    return answer(BridgeKind.REPLY, text);
  }

  /**
   * Rejects the page's promise with an Error whose message is {@code errorText}.
   *
   * @return true when this call answered the request; false when it had been answered before
   * @throws MessageTooLargeException the answer would exceed the size limit (unanswered)
   */
  public boolean fail(String errorText) {
    return answer(BridgeKind.ERROR, errorText);
  }

  /** Whether {@link #reply} or {@link #fail} has answered the request. */
  public boolean isAnswered() {
    return answered.get();
  }

  private boolean answer(BridgeKind kind, String answerText) {
    // Built first: a text that is too large leaves the request open for another answer.
    final OutboundMessage message = OutboundMessage.answer(kind, requestId, channel, answerText);
    if (!answered.compareAndSet(false, true)) return false;
    sender.send(page, message);
    return true;
  }

  @Override
  public String toString() {
    return "page request " + Integer.toUnsignedString(requestId) + " on channel \"" + channelName
        + "\"" + (isAnswered() ? " (answered)" : "");
  }
}
