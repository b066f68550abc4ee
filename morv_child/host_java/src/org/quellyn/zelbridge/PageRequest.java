package org.quellyn.zelbridge;

import java.util.concurrent.atomic.AtomicInteger;

/**
 * A request a page made with {@code zelBridge.request(channel, text)}. Answer it exactly once,
 * from any thread, now or later: {@link #reply} resolves the page's promise with a text,
 * {@link #fail} rejects it with an error text. The answer carries the request's id and
 * channel by construction; a second answer is refused and sends nothing.
 *
 * <p>The request belongs to the document that made it. Once the host reports its page gone
 * ({@link ZelBridgeHost#pageGone}), answers send nothing and return {@link Outcome#PAGE_GONE}:
 * the page key now addresses the page's next document, which may be in a new renderer process
 * whose request ids start at 1 again, so a late answer could settle one of its requests.
 *
 * <p>Holds copies of what it needs (id, channel, text), so it may outlive the message's
 * shared-memory region.
 *
 * @param <P> the host's page key
 */
public final class PageRequest<P> {
  /** What an answer did. */
  public enum Outcome {
    /** This call sent the answer: the page's promise settles with it. */
    SENT,
    /** The request was answered already, or an answer is being sent on another thread. */
    ANSWERED_BEFORE,
    /**
     * The host reported the page gone since the request arrived: its document can no longer
     * receive the answer, and nothing was sent.
     */
    PAGE_GONE,
  }

  private static final int OPEN = 0;
  private static final int SENDING = 1;
  private static final int ANSWERED = 2;

  private final PageSender<P> sender;
  private final P page;
  private final PageDocument document;
  private final int requestId;
  private final byte[] channel;
  private final String channelName;
  private final String text;
  private final AtomicInteger state = new AtomicInteger(OPEN);

  PageRequest(PageSender<P> sender, P page, PageDocument document, InboundMessage message) {
    this.sender = sender;
    this.page = page;
    this.document = document;
    this.requestId = message.requestId();
    this.channel = message.channelBytesShared();
    this.channelName = message.channel();
    this.text = message.payloadText();
  }

  /**
   * The page that made the request.
   *
   * @return the page key given to {@link ZelBridgeHost#receive}
   */
  public P page() {
    return page;
  }

  /**
   * The page's request id.
   *
   * @return the id, odd from a real renderer, unsigned 32-bit in an int
   */
  public int requestId() {
    return requestId;
  }

  /**
   * The request's channel.
   *
   * @return the name, one char per byte (see {@link InboundMessage#channel()})
   */
  public String channel() {
    return channelName;
  }

  /**
   * The request's text.
   *
   * @return the text the page passed to {@code zelBridge.request}
   */
  public String text() {
    return text;
  }

  /**
   * Resolves the page's promise with {@code text}.
   *
   * @param text the reply text
   * @return {@link Outcome#SENT} when this call answered the request; otherwise nothing was
   *     sent
   * @throws MessageTooLargeException the answer would exceed the size limit; the request is
   *     still unanswered ({@link #fail} it instead)
   * @throws RuntimeException whatever the {@link PageSender} threw (a checked exception
   *     wrapped in an {@link java.lang.reflect.UndeclaredThrowableException}; an {@link Error}
   *     as it is): nothing was sent, and the request is still unanswered
   */
  public Outcome reply(String text) {
    return answer(BridgeKind.REPLY, text);
  }

  /**
   * Rejects the page's promise with an Error whose message is {@code errorText}.
   *
   * @param errorText the error text
   * @return {@link Outcome#SENT} when this call answered the request; otherwise nothing was
   *     sent
   * @throws MessageTooLargeException the answer would exceed the size limit (unanswered)
   * @throws RuntimeException whatever the {@link PageSender} threw, as for {@link #reply}
   */
  public Outcome fail(String errorText) {
    return answer(BridgeKind.ERROR, errorText);
  }

  /**
   * Whether an answer was sent.
   *
   * @return true once {@link #reply} or {@link #fail} sent one
   */
  public boolean isAnswered() {
    return state.get() == ANSWERED;
  }

  private Outcome answer(BridgeKind kind, String answerText) {
    // Built first: a text that is too large leaves the request open for another answer.
    final OutboundMessage message = OutboundMessage.answer(kind, requestId, channel, answerText);
    if (state.get() != OPEN) return Outcome.ANSWERED_BEFORE;
    if (document.hasEnded()) return Outcome.PAGE_GONE;
    if (!state.compareAndSet(OPEN, SENDING)) return Outcome.ANSWERED_BEFORE;
    // Looked at again now that this call holds the request: pageGone may have come meanwhile.
    if (document.hasEnded()) {
      state.set(OPEN);
      return Outcome.PAGE_GONE;
    }
    try {
      sender.send(page, message);
    } catch (Throwable thrown) {
      state.set(OPEN);  // nothing went out, so the request can still be answered
      throw Throwables.unchecked(thrown);
    }
    state.set(ANSWERED);
    return Outcome.SENT;
  }

  @Override
  public String toString() {
    return "page request " + Integer.toUnsignedString(requestId) + " on channel "
        + LogText.quoted(channelName, ZelWire.MAX_CHANNEL_LENGTH)
        + (isAnswered() ? " (answered)" : "");
  }
}
