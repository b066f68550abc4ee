package org.quellyn.zelbridge;

import java.time.Duration;

/**
 * No answer to a host request came within its timeout. The request is forgotten: a late
 * answer is ignored. The renderer still holds later messages of the same channel behind the
 * unanswered request until the page answers it or the page goes away.
 */
public final class RequestTimeoutException extends HostRequestException {
  private static final long serialVersionUID = 1L;

  /** The timeout given to the request. */
  private final Duration timeout;

  RequestTimeoutException(Object page, int requestId, String channel, Duration timeout) {
    super("no answer within " + timeout.toMillis() + " ms", page, requestId, channel, null);
    this.timeout = timeout;
  }

  /**
   * The timeout given to the request.
   *
   * @return the timeout given to {@link ZelBridgeHost#request}
   */
  public Duration timeout() {
    return timeout;
  }
}
