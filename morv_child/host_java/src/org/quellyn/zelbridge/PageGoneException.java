package org.quellyn.zelbridge;

/**
 * The page went away before it answered a host request: the host reported it with {@link
 * ZelBridgeHost#pageGone} (a reload, a navigation, a closed browser, an ended renderer
 * process) or closed the {@link ZelBridgeHost}. No answer can come any more.
 */
public final class PageGoneException extends HostRequestException {
  private static final long serialVersionUID = 1L;

  PageGoneException(Object page, int requestId, String channel, String why) {
    super(why, page, requestId, channel, null);
  }
}
