package org.quellyn.zelbridge;

/**
 * A host request could not be sent: the host's {@link PageSender} threw, or the scheduler of
 * the timeouts refused the timeout; what either threw is the cause. The page never saw the
 * request.
 */
public final class RequestNotSentException extends HostRequestException {
  private static final long serialVersionUID = 1L;

  RequestNotSentException(Object page, int requestId, String channel, Throwable cause) {
    super("the request could not be sent: " + cause, page, requestId, channel, cause);
  }
}
