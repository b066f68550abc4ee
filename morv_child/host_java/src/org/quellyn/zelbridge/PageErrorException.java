package org.quellyn.zelbridge;

/**
 * The page answered a host request with an error: {@link #text()} is the error text exactly
 * as it arrived. The renderer's own failures use fixed texts ({@link #rendererError()}); a
 * handler that throws gives the exception's message (e.g. "Uncaught Error: boom"), and a
 * rejected promise its rejection text. The exception's message holds the text's start only
 * (200 chars at most), quoted, with line breaks and other control characters escaped: the
 * text is the page's and may be of any size.
 */
public final class PageErrorException extends HostRequestException {
  private static final long serialVersionUID = 1L;

  /** The renderer's fixed error texts. */
  public enum RendererError {
    /** "NO_HANDLER:" and the channel: the page registered no {@code onRequest} handler there. */
    NO_HANDLER,
    /** "NO_CONTEXT": the bridge has no context. */
    NO_CONTEXT,
    /** "CONTEXT_ENTER_FAILED": the page's context could not be entered. */
    CONTEXT_ENTER_FAILED,
    /**
     * "HANDLER_ERROR": the handler threw without an exception the renderer could read, or its
     * promise was rejected with nothing usable (a number, an empty text).
     */
    HANDLER_ERROR,
    /** "PROMISE_WIRE_FAILED": the handler returned a promise the answer could not follow. */
    PROMISE_WIRE_FAILED,
  }

  /** The start of the renderer's answer for a channel without an {@code onRequest} handler. */
  public static final String NO_HANDLER_PREFIX = "NO_HANDLER:";
  /** The renderer's answer when its bridge has no context. */
  public static final String NO_CONTEXT = "NO_CONTEXT";
  /** The renderer's answer when the page's context could not be entered. */
  public static final String CONTEXT_ENTER_FAILED = "CONTEXT_ENTER_FAILED";
  /** The answer for a handler that failed without a readable reason (the host's too). */
  public static final String HANDLER_ERROR = "HANDLER_ERROR";
  /** The renderer's answer when the handler's promise could not be followed. */
  public static final String PROMISE_WIRE_FAILED = "PROMISE_WIRE_FAILED";

  /** The error text as it arrived. */
  private final String text;

  PageErrorException(Object page, int requestId, String channel, String text) {
    super("the page answered with an error: " + LogText.quoted(text, LogText.LIMIT), page,
        requestId, channel, null);
    this.text = text;
  }

  /**
   * The error text the page's renderer sent, unchanged.
   *
   * @return the whole text
   */
  public String text() {
    return text;
  }

  /**
   * Which of the renderer's fixed texts {@link #text()} is, or null for any other text. A
   * page can reject with one of these texts itself; they name what the text says.
   *
   * @return the fixed text's kind, or null
   */
  public RendererError rendererError() {
    return classify(text);
  }

  static RendererError classify(String text) {
    if (text.startsWith(NO_HANDLER_PREFIX)) return RendererError.NO_HANDLER;
    switch (text) {
      case NO_CONTEXT:
        return RendererError.NO_CONTEXT;
      case CONTEXT_ENTER_FAILED:
        return RendererError.CONTEXT_ENTER_FAILED;
      case HANDLER_ERROR:
        return RendererError.HANDLER_ERROR;
      case PROMISE_WIRE_FAILED:
        return RendererError.PROMISE_WIRE_FAILED;
      default:
        return null;
    }
  }
}
