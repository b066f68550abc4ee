package org.quellyn.zelbridge;

/**
 * The page's answer to a host request arrived but could not be read (the cause, for instance
 * an {@link OutOfMemoryError} while its text was decoded). The request is finished: the same
 * throwable also came out of {@link ZelBridgeHost#receive}.
 */
public final class UnreadableAnswerException extends HostRequestException {
  private static final long serialVersionUID = 1L;

  UnreadableAnswerException(Object page, int requestId, String channel, Throwable cause) {
    super("the page's answer could not be read: " + cause, page, requestId, channel, cause);
  }
}
