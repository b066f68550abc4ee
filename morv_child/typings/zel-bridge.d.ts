/**
 * The page bridge: the global `zelBridge` object through which a page talks to its
 * host application. It exists only on main-frame pages whose URL the host allows
 * (check with `typeof zelBridge !== "undefined"`).
 *
 * A channel is a name of 1 to 255 bytes of printable ASCII (0x20 to 0x7E), agreed with
 * the host. Messages of one channel are delivered in order; a host request whose handler
 * returned a promise holds its channel until that promise settles, while other channels
 * go on.
 *
 * Every function throws an `Error` whose message is exactly one of the texts listed in
 * its comment, checked in this order: "ZelBridge: page is gone" (the function belongs to a
 * page that no longer exists, and was kept by another window, such as a popup's
 * `opener.zelBridge.sendText`), its usage text (fewer than two arguments or a wrong type),
 * then "ZelBridge: channel must be 1-255 ASCII printable chars" (empty, or longer than 255
 * bytes in UTF-8), then "ZelBridge: channel must be ASCII printable (0x20-0x7E)". After a
 * throw nothing was sent and no registration changed.
 */
interface ZelBridge {
  /**
   * Sends the buffer's bytes to the host on `channel` (one copy, straight into shared
   * memory). Typed arrays and DataViews are refused: pass their `.buffer`, or a slice.
   *
   * @throws Error "ZelBridge: page is gone"
   * @throws Error "ZelBridge.sendBinary(channel, arrayBuffer)"
   * @throws Error "ZelBridge: channel must be 1-255 ASCII printable chars"
   * @throws Error "ZelBridge: channel must be ASCII printable (0x20-0x7E)"
   * @throws Error "ZelBridge: message too large" (more than 256 MiB with header and channel)
   * @throws Error "ZelBridge: failed to create SHM builder"
   */
  readonly sendBinary: (channel: string, data: ArrayBuffer) => void;

  /**
   * Sends `text` to the host on `channel`, as UTF-8.
   *
   * @throws Error "ZelBridge: page is gone"
   * @throws Error "ZelBridge.sendText(channel, string)"
   * @throws Error "ZelBridge: channel must be 1-255 ASCII printable chars"
   * @throws Error "ZelBridge: channel must be ASCII printable (0x20-0x7E)"
   * @throws Error "ZelBridge: message too large"
   * @throws Error "ZelBridge: failed to create SHM builder"
   */
  readonly sendText: (channel: string, text: string) => void;

  /**
   * Sends a request to the host on `channel`. The promise resolves with the host's reply
   * text, or rejects with an `Error` whose message is the host's error text, or
   * "ZelBridge: answer too long" when the host's answer is longer than a string can be.
   * It has no timeout, and stays pending if the page's context goes away first (reload,
   * navigation).
   *
   * @throws Error "ZelBridge: page is gone"
   * @throws Error "ZelBridge.request(channel, string)"
   * @throws Error "ZelBridge: channel must be 1-255 ASCII printable chars"
   * @throws Error "ZelBridge: channel must be ASCII printable (0x20-0x7E)"
   * @throws Error "ZelBridge: failed to create Promise"
   * @throws Error "ZelBridge: message too large"
   * @throws Error "ZelBridge: failed to create SHM builder"
   */
  readonly request: (channel: string, text: string) => Promise<string>;

  /**
   * Registers the function that receives the host's binary messages on `channel`, each
   * as a new ArrayBuffer (a copy the page owns). One function per channel: a later call
   * replaces it. Its return value is ignored and what it throws is swallowed. Messages
   * that arrive on a channel without a function (before this call) are dropped silently.
   *
   * @throws Error "ZelBridge: page is gone"
   * @throws Error "ZelBridge.on*(channel, handler)"
   * @throws Error "ZelBridge: channel must be 1-255 ASCII printable chars"
   * @throws Error "ZelBridge: channel must be ASCII printable (0x20-0x7E)"
   */
  readonly onBinary: (channel: string, handler: (data: ArrayBuffer) => void) => void;

  /**
   * Registers the function that receives the host's text messages on `channel`. One
   * function per channel: a later call replaces it. Its return value is ignored and what
   * it throws is swallowed. Messages that arrive on a channel without a function (before
   * this call) are dropped silently.
   *
   * @throws Error "ZelBridge: page is gone"
   * @throws Error "ZelBridge.on*(channel, handler)"
   * @throws Error "ZelBridge: channel must be 1-255 ASCII printable chars"
   * @throws Error "ZelBridge: channel must be ASCII printable (0x20-0x7E)"
   */
  readonly onText: (channel: string, handler: (text: string) => void) => void;

  /**
   * Registers the function that answers the host's requests on `channel`. It receives
   * the request text and returns the reply: a string, or a promise of one (an async
   * function will do; so will a promise library's promise, or any object with a callable
   * `then` and a `catch` on what `then` returns), in which case later messages of the
   * channel wait until it settles. A thrown error or a rejection answers the host with an error carrying its
   * message ("HANDLER_ERROR" when there is none). One function per channel: a later call
   * replaces it.
   *
   * The function must not await a request of its own on the same `channel`: the host's
   * answer to it would wait behind the request being handled, and neither would ever be
   * answered. Ask on another channel.
   *
   * @throws Error "ZelBridge: page is gone"
   * @throws Error "ZelBridge.on*(channel, handler)"
   * @throws Error "ZelBridge: channel must be 1-255 ASCII printable chars"
   * @throws Error "ZelBridge: channel must be ASCII printable (0x20-0x7E)"
   */
  readonly onRequest: (
    channel: string,
    handler: (text: string) => string | PromiseLike<string>,
  ) => void;
}

/** Read-only; absent on pages that the host does not allow. */
declare const zelBridge: ZelBridge;
