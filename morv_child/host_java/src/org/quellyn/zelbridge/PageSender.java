package org.quellyn.zelbridge;

/**
 * The host's few lines of glue that send a message to a page: ask the CEF binding for a
 * shared-memory process message named "ZEL" of exactly {@link OutboundMessage#size()} bytes,
 * let {@link OutboundMessage#writeTo} fill its memory, and send it to the page's frame in the
 * renderer process.
 *
 * <p>Called from whatever thread sends (the caller of {@link ZelBridgeHost#sendText}, {@link
 * ZelBridgeHost#request} or {@link PageRequest#reply}), possibly from several at once, never
 * while the library holds a lock. Throw only when the message was not sent: the library then
 * takes it as unsent (a {@link PageRequest} stays unanswered, a host request fails with
 * {@link RequestNotSentException}), and the exception reaches the caller otherwise.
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
