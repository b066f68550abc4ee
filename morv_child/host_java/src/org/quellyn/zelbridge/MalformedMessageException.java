package org.quellyn.zelbridge;

/**
 * An arriving "ZEL" message failed the arrival checks and must be dropped: the same checks,
 * in the same order, as the renderer makes on what the host sends, and a size limit of the
 * host's own. {@link #reason()} names the first check that failed. The bytes come from a renderer process and are hostile; this
 * is the only throwable that decoding them produces.
 */
public final class MalformedMessageException extends Exception {
  private static final long serialVersionUID = 1L;

  /** The arrival checks, in the order they are made. */
  public enum Reason {
    /** There are no bytes at all (the process message had no shared-memory region). */
    NO_REGION,
    /** Fewer than the 12 bytes of the header. */
    SHORTER_THAN_HEADER,
    /**
     * More than {@link ZelWire#MAX_MESSAGE_SIZE} bytes, more than a renderer ever sends. This
     * check is the host's own: the renderer limits what it sends, not what it receives.
     */
    LARGER_THAN_LIMIT,
    /** The version byte is not 1. */
    UNKNOWN_VERSION,
    /** The kind byte is above 4. */
    UNKNOWN_KIND,
    /** The channel length is above 255. */
    CHANNEL_TOO_LONG,
    /** 12 + channel length + payload length is not the region's size. */
    SIZE_MISMATCH,
  }

  /** The first arrival check that failed. */
  private final Reason reason;

  MalformedMessageException(Reason reason, String detail) {
    super("malformed \"ZEL\" message: " + detail);
    this.reason = reason;
  }

  /**
   * The first arrival check that the message failed.
   *
   * @return the check
   */
  public Reason reason() {
    return reason;
  }
}
