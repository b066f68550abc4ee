package org.quellyn.zelbridge;

/**
 * A message the host wanted to send would exceed {@link ZelWire#MAX_MESSAGE_SIZE} bytes in
 * total (header and channel included). Nothing was built or sent.
 */
public final class MessageTooLargeException extends IllegalArgumentException {
  private static final long serialVersionUID = 1L;

  /** The total size the message would have had, in bytes. */
  private final long size;

  MessageTooLargeException(long size) {
    super("message too large: " + size + " bytes, the limit is " + ZelWire.MAX_MESSAGE_SIZE);
    this.size = size;
  }

  /**
   * The total size the message would have had.
   *
   * @return bytes, header and channel included
   */
  public long size() {
    return size;
  }
}
