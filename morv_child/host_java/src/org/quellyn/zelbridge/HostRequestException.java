package org.quellyn.zelbridge;

/**
 * Why a host request's future failed: the page answered with an error ({@link
 * PageErrorException}), no answer came in time ({@link RequestTimeoutException}), the page
 * went away first ({@link PageGoneException}), the request could not be sent ({@link
 * RequestNotSentException}), or its answer arrived but could not be read ({@link
 * UnreadableAnswerException}). Each carries the request's page, id and channel.
 *
 * <p>The future is completed with the exception itself; stages that depend on it see it
 * wrapped in a {@link java.util.concurrent.CompletionException}, and {@code get()} in an
 * {@link java.util.concurrent.ExecutionException}.
 */
public abstract class HostRequestException extends Exception {
  private static final long serialVersionUID = 1L;

  /** The page key; not serialised, since a key need not be serialisable. */
  private final transient Object page;
  /** The request's id, unsigned 32-bit in an int. */
  private final int requestId;
  /** The request's channel. */
  private final String channel;

  HostRequestException(String message, Object page, int requestId, String channel,
      Throwable cause) {
    super(message + " (request " + Integer.toUnsignedString(requestId) + " on channel \""
        + channel + "\")", cause);
    this.page = page;
    this.requestId = requestId;
    this.channel = channel;
  }

  /**
   * The page the request was sent to.
   *
   * @return the page key given to {@link ZelBridgeHost#request}
   */
  public Object page() {
    return page;
  }

  /**
   * The request's id.
   *
   * @return the id, unsigned 32-bit in an int
   */
  public int requestId() {
    return requestId;
  }

  /**
   * The request's channel.
   *
   * @return the channel name given to {@link ZelBridgeHost#request}
   */
  public String channel() {
    return channel;
  }
}
