package org.quellyn.zelbridge;

/**
 * The host's few lines of glue that send a message to a page: ask the CEF binding for a
 * shared-memory process message named "ZEL" of exactly {@link OutboundMessage#size()} bytes,
 * let {@link OutboundMessage#writeTo} fill its memory, and send it to the page's frame in the
 * renderer process.
 *
 * <p>Called from whatever thread sends (the caller of {@link ZelBridgeHost#sendText}, {@link
 * ZelBridgeHost#request} or {@link PageRequest#reply}), possibly from several at once, never
 * while the library holds a lock. An exception thrown here reaches that caller (for a host
 * request: its future, as {@link RequestNotSentException}).
 *
 * @param <P> the host's page key
 */
@FunctionalInterface
public interface PageSender<P> {
  /**
   * Sends the message to the page.
   *
   * @param page the page key the library was given
   * @param message the message, written into the region with {@link OutboundMessage#writeTo}
   */
  void send(P page, OutboundMessage message);
}
