package org.quellyn.zelbridge;

/**
 * The five kinds of "ZEL" message, with the byte that carries each on the wire.
 *
 * <p>What each kind means depends on the direction: {@link #REQUEST} from a page is a page
 * request (odd id, chosen by the renderer) that the host answers exactly once with
 * {@link #REPLY} or {@link #ERROR}; from the host it is a host request that the page's
 * {@code onRequest} handler answers.
 */
public enum BridgeKind {
  /** Raw bytes for the channel's {@code onBinary} handler (request id 0). */
  BINARY(0),
  /** UTF-8 text for the channel's {@code onText} handler (request id 0). */
  TEXT(1),
  /** UTF-8 text; the answer carries the same request id and channel. */
  REQUEST(2),
  /** A successful answer: the UTF-8 text a request resolves with. */
  REPLY(3),
  /** A failed answer: the UTF-8 error text a request is rejected with. */
  ERROR(4);

  private static final BridgeKind[] BY_CODE = values();

  private final int code;

  BridgeKind(int code) {
    this.code = code;
  }

  /**
   * The kind's byte on the wire.
   *
   * @return 0 to 4
   */
  public int code() {
    return code;
  }

  /** The kind whose wire byte is {@code code}, or null for any other value. */
  static BridgeKind fromCode(int code) {
    return code >= 0 && code < BY_CODE.length ? BY_CODE[code] : null;
  }
}
