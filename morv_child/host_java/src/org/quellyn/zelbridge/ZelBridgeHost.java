package org.quellyn.zelbridge;

import java.nio.ByteBuffer;
import java.time.Duration;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Objects;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.RejectedExecutionException;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.ScheduledThreadPoolExecutor;
import java.util.concurrent.TimeUnit;

/**
 * The host's end of the page bridge, in the browser process: it reads the "ZEL" messages that
 * pages send and hands them to the handlers registered per channel, makes sure every page
 * request is answered exactly once, and runs the host's own requests to pages with ids,
 * timeouts and an end when a page goes away.
 *
 * <p>It knows no CEF binding. A page is whatever key the host uses to address the bridged
 * frame (its {@code equals} and {@code hashCode} decide, e.g. a record of the browser's id);
 * the host's glue hands arriving bytes to {@link #receive} and sends what the library builds
 * through its {@link PageSender}.
 *
 * <p>Thread-safe: messages, answers, requests and {@link #pageGone} may come from any
 * threads at once. Handlers run on the thread that called {@link #receive}. A host request's
 * future completes on the thread that received its answer, on the timeout thread, or on the
 * thread that called {@link #pageGone} or {@link #close}; stages added with the non-async
 * methods of {@link CompletableFuture} run there too. No lock is held while a handler, the
 * sender or a future's stages run, so each of them may call back into this object.
 *
 * @param <P> the host's page key
 */
public final class ZelBridgeHost<P> implements AutoCloseable {

  /** Receives the text messages of one channel. */
  @FunctionalInterface
  public interface TextHandler<P> {
    void onText(P page, String channel, String text);
  }

  /**
   * Receives the binary messages of one channel. The buffer is a read-only view into the
   * message's region, valid only during the call: copy what you keep.
   */
  @FunctionalInterface
  public interface BinaryHandler<P> {
    void onBinary(P page, String channel, ByteBuffer bytes);
  }

  /** Receives the page requests of one channel; each must be answered exactly once. */
  @FunctionalInterface
  public interface RequestHandler<P> {
    void onRequest(PageRequest<P> request);
  }

  /** What {@link #receive} did with a message. */
  public enum Delivery {
    /** Handed to the channel's handler. */
    DELIVERED,
    /**
     * The channel has no handler of the message's kind: a text or binary message was dropped;
     * a page request was failed with "NO_HANDLER:" and the channel.
     */
    NO_HANDLER,
    /** A reply or error that completed the host request it answers. */
    ANSWERED,
    /**
     * A reply or error that answers no waiting host request of this page on its channel (too
     * late after a timeout or a {@link #pageGone}, a second answer, an unknown id): ignored.
     */
    STRAY_ANSWER,
  }

  private final PageSender<P> sender;
  private final ScheduledExecutorService timeouts;
  private final boolean ownsTimeouts;
  private final Map<String, TextHandler<P>> textHandlers = new ConcurrentHashMap<>();
  private final Map<String, BinaryHandler<P>> binaryHandlers = new ConcurrentHashMap<>();
  private final Map<String, RequestHandler<P>> requestHandlers = new ConcurrentHashMap<>();

  private final Object lock = new Object();
  // Guarded by lock: the waiting host requests of each page, in the order they were made.
  // A page has an entry only while it has some.
  private final Map<P, Map<Integer, Waiting>> waiting = new HashMap<>();
  private final HostRequestIds ids;
  private boolean closed;

  /** A host request that waits for its answer. */
  private final class Waiting {
    final P page;
    final int id;
    final byte[] channel;
    final String channelName;
    final Duration timeout;
    final CompletableFuture<String> future = new CompletableFuture<>();
    volatile ScheduledFuture<?> timer;

    Waiting(P page, int id, byte[] channel, String channelName, Duration timeout) {
      this.page = page;
      this.id = id;
      this.channel = channel;
      this.channelName = channelName;
      this.timeout = timeout;
    }

    // After the future completed: whichever of this and the timer's assignment in request()
    // comes second sees the other, so a timer is never left behind.
    void cancelTimer() {
      final ScheduledFuture<?> t = timer;
      if (t != null) t.cancel(false);
    }
  }

  /**
   * A host with a timeout thread of its own (a daemon, ended by {@link #close}).
   *
   * @param sender the glue that sends a built message to a page
   */
  public ZelBridgeHost(PageSender<P> sender) {
    this(sender, ownTimeoutThread(), true, new HostRequestIds());
  }

  /**
   * A host whose request timeouts run on {@code timeouts}, which the host owns and shuts
   * down itself ({@link #close} leaves it running).
   */
  public ZelBridgeHost(PageSender<P> sender, ScheduledExecutorService timeouts) {
    this(sender, Objects.requireNonNull(timeouts, "timeouts"), false, new HostRequestIds());
  }

  // Tests start the ids near the wrap.
  ZelBridgeHost(PageSender<P> sender, ScheduledExecutorService timeouts, boolean ownsTimeouts,
      HostRequestIds ids) {
    this.sender = Objects.requireNonNull(sender, "sender");
    this.timeouts = timeouts;
    this.ownsTimeouts = ownsTimeouts;
    this.ids = ids;
  }

  private static ScheduledExecutorService ownTimeoutThread() {
    final ScheduledThreadPoolExecutor executor = new ScheduledThreadPoolExecutor(1, task -> {
      final Thread thread = new Thread(task, "zel-bridge-timeouts");
      thread.setDaemon(true);
      return thread;
    });
    // A request answered in time takes its timer out of the queue at once.
    executor.setRemoveOnCancelPolicy(true);
    return executor;
  }

  // ---- Handlers ------------------------------------------------------------------------

  /** Registers the handler of the channel's text messages, replacing any; null removes it. */
  public void onText(String channel, TextHandler<P> handler) {
    register(textHandlers, channel, handler);
  }

  /** Registers the handler of the channel's binary messages; null removes it. */
  public void onBinary(String channel, BinaryHandler<P> handler) {
    register(binaryHandlers, channel, handler);
  }

  /**
   * Registers the handler of the channel's page requests; null removes it. A page request
   * on a channel without one is failed at once with "NO_HANDLER:" and the channel.
   */
  public void onRequest(String channel, RequestHandler<P> handler) {
    register(requestHandlers, channel, handler);
  }

  private static <H> void register(Map<String, H> handlers, String channel, H handler) {
    ZelWire.checkedChannel(channel);
    if (handler == null) {
      handlers.remove(channel);
    } else {
      handlers.put(channel, handler);
    }
  }

  // ---- Arriving messages ---------------------------------------------------------------

  /**
   * Takes a "ZEL" message that {@code page} sent: checks it and hands it on. Call it with the
   * shared-memory region's bytes after checking the frame's URL ({@link OriginAllowlist}).
   * The region is read during the call only; release it afterwards.
   *
   * <p>Text and binary messages go to the channel's handler (or are dropped); a page request
   * becomes a {@link PageRequest} for the channel's request handler (or is failed with
   * "NO_HANDLER:" and the channel); a reply or error completes the host request with the
   * same id and channel (or is ignored).
   *
   * <p>An exception a handler throws comes out of this call; a page request its handler left
   * unanswered is failed with "HANDLER_ERROR" first, so the page is never left waiting.
   *
   * @throws MalformedMessageException the bytes failed the arrival checks: drop them
   */
  public Delivery receive(P page, ByteBuffer region) throws MalformedMessageException {
    Objects.requireNonNull(page, "page");
    return dispatch(page, ZelWire.decode(region));
  }

  /** {@link #receive(Object, ByteBuffer)} for bytes in an array. */
  public Delivery receive(P page, byte[] region) throws MalformedMessageException {
    Objects.requireNonNull(page, "page");
    return dispatch(page, ZelWire.decode(region));
  }

  private Delivery dispatch(P page, InboundMessage message) {
    switch (message.kind()) {
      case BINARY:
        return deliverBinary(page, message);
      case TEXT:
        return deliverText(page, message);
      case REQUEST:
        return deliverPageRequest(page, message);
      default:
        return settleHostRequest(page, message);
    }
  }

  private Delivery deliverBinary(P page, InboundMessage message) {
    final BinaryHandler<P> handler = binaryHandlers.get(message.channel());
    if (handler == null) return Delivery.NO_HANDLER;
    handler.onBinary(page, message.channel(), message.payload());
    return Delivery.DELIVERED;
  }

  private Delivery deliverText(P page, InboundMessage message) {
    final TextHandler<P> handler = textHandlers.get(message.channel());
    if (handler == null) return Delivery.NO_HANDLER;
    handler.onText(page, message.channel(), message.payloadText());
    return Delivery.DELIVERED;
  }

  private Delivery deliverPageRequest(P page, InboundMessage message) {
    final String channel = message.channel();
    final RequestHandler<P> handler = requestHandlers.get(channel);
    if (handler == null) {
      // Answered without decoding the payload (up to 256 MiB) that nobody will read.
      sender.send(page, OutboundMessage.answer(BridgeKind.ERROR, message.requestId(),
          message.channelBytesShared(), PageErrorException.NO_HANDLER_PREFIX + channel));
      return Delivery.NO_HANDLER;
    }
    final PageRequest<P> request = new PageRequest<>(sender, page, message);
    try {
      handler.onRequest(request);
    } catch (RuntimeException | Error e) {
      try {
        request.fail(PageErrorException.HANDLER_ERROR);
      } catch (RuntimeException sendFailure) {
        e.addSuppressed(sendFailure);
      }
      throw e;
    }
    return Delivery.DELIVERED;
  }

  private Delivery settleHostRequest(P page, InboundMessage answer) {
    final Waiting request;
    synchronized (lock) {
      final Map<Integer, Waiting> table = waiting.get(page);
      final Waiting found = table == null ? null : table.get(answer.requestId());
      if (found == null || !Arrays.equals(found.channel, answer.channelBytesShared())) {
        return Delivery.STRAY_ANSWER;
      }
      table.remove(found.id);
      if (table.isEmpty()) waiting.remove(page);
      request = found;
    }
    final String text = answer.payloadText();
    if (answer.kind() == BridgeKind.REPLY) {
      request.future.complete(text);
    } else {
      request.future.completeExceptionally(
          new PageErrorException(page, request.id, request.channelName, text));
    }
    request.cancelTimer();
    return Delivery.ANSWERED;
  }

  // ---- Sending ---------------------------------------------------------------------------

  /** Sends a text message to the channel's {@code onText} handler of the page. */
  public void sendText(P page, String channel, String text) {
    send(page, OutboundMessage.text(channel, text));
  }

  /** Sends the bytes to the channel's {@code onBinary} handler of the page. */
  public void sendBinary(P page, String channel, byte[] bytes) {
    send(page, OutboundMessage.binary(channel, bytes));
  }

  /** Sends the buffer's remaining bytes, written straight into the message's region. */
  public void sendBinary(P page, String channel, ByteBuffer bytes) {
    send(page, OutboundMessage.binary(channel, bytes));
  }

  private void send(P page, OutboundMessage message) {
    sender.send(Objects.requireNonNull(page, "page"), message);
  }

  /**
   * Sends a host request to the channel's {@code onRequest} handler of the page. The id is
   * chosen here: even, never 0, and not one that still waits for an answer from this page.
   *
   * <p>The future completes with the page's reply text, or fails with {@link
   * PageErrorException} (the page's error text, e.g. "NO_HANDLER:prefs"), {@link
   * RequestTimeoutException} after {@code timeout}, {@link PageGoneException} at once when
   * the host reports the page gone ({@link #pageGone}), or {@link RequestNotSentException}.
   * Cancelling the future only forgets the answer; the page still gets the request.
   *
   * @throws IllegalArgumentException a channel that is not 1 to 255 printable ASCII chars,
   *     or a timeout that is not positive
   * @throws MessageTooLargeException the request exceeds the size limit
   * @throws IllegalStateException the host was closed
   */
  public CompletableFuture<String> request(P page, String channel, String text,
      Duration timeout) {
    Objects.requireNonNull(page, "page");
    Objects.requireNonNull(timeout, "timeout");
    if (timeout.isNegative() || timeout.isZero()) {
      throw new IllegalArgumentException("timeout must be positive: " + timeout);
    }
    // Checked and measured before an id is taken; numbered below.
    final OutboundMessage unnumbered = OutboundMessage.request(0, channel, text);
    final Waiting request;
    synchronized (lock) {
      if (closed) throw new IllegalStateException("the bridge host is closed");
      final Map<Integer, Waiting> table = waiting.computeIfAbsent(page, p -> new LinkedHashMap<>());
      final int id = ids.take(table::containsKey);
      request = new Waiting(page, id, unnumbered.channelBytesShared(), channel, timeout);
      table.put(id, request);
    }
    // Registered before it is sent: the answer may arrive on another thread before send
    // returns, or from inside it.
    try {
      request.timer = timeouts.schedule(() -> expire(request), nanos(timeout), TimeUnit.NANOSECONDS);
    } catch (RejectedExecutionException e) {
      fail(request, new RequestNotSentException(page, request.id, channel, e));
      return request.future;
    }
    if (request.future.isDone()) {
      // Failed already by pageGone or close on another thread: the page never sees it.
      request.cancelTimer();
      return request.future;
    }
    try {
      sender.send(page, unnumbered.withRequestId(request.id));
    } catch (RuntimeException e) {
      fail(request, new RequestNotSentException(page, request.id, channel, e));
    }
    return request.future;
  }

  private static long nanos(Duration timeout) {
    try {
      return timeout.toNanos();
    } catch (ArithmeticException e) {
      return Long.MAX_VALUE;  // centuries: as good as none
    }
  }

  private void expire(Waiting request) {
    fail(request, new RequestTimeoutException(request.page, request.id, request.channelName,
        request.timeout));
  }

  /** Fails the request if it still waits; nothing happens if it was finished another way. */
  private void fail(Waiting request, HostRequestException why) {
    synchronized (lock) {
      final Map<Integer, Waiting> table = waiting.get(request.page);
      if (table == null || !table.remove(request.id, request)) return;
      if (table.isEmpty()) waiting.remove(request.page);
    }
    request.future.completeExceptionally(why);
    request.cancelTimer();
  }

  // ---- Pages going away ------------------------------------------------------------------

  /**
   * The page went away: its document was reloaded or replaced by a navigation, its browser
   * closed, or its renderer process ended. Every host request still waiting for this page
   * fails at once with {@link PageGoneException}, in the order they were made; answers that
   * arrive for them later are ignored. The key may be used again for the next document.
   *
   * @return how many requests failed
   */
  public int pageGone(P page) {
    final Map<Integer, Waiting> table;
    synchronized (lock) {
      table = waiting.remove(page);
    }
    return failAll(table == null ? List.of() : table.values(), "the page went away before it answered");
  }

  /** How many host requests to {@code page} wait for their answer. */
  public int waitingRequests(P page) {
    synchronized (lock) {
      final Map<Integer, Waiting> table = waiting.get(page);
      return table == null ? 0 : table.size();
    }
  }

  /**
   * Fails every waiting host request with {@link PageGoneException} and refuses new ones;
   * ends the timeout thread if it is the host's own. Receiving and sending messages keep
   * working. Calling it again does nothing.
   */
  @Override
  public void close() {
    final List<Waiting> all = new ArrayList<>();
    synchronized (lock) {
      if (closed) return;
      closed = true;
      for (Map<Integer, Waiting> table : waiting.values()) all.addAll(table.values());
      waiting.clear();
    }
    failAll(all, "the bridge host was closed before the page answered");
    if (ownsTimeouts) timeouts.shutdownNow();
  }

  private int failAll(Iterable<Waiting> requests, String why) {
    int count = 0;
    for (Waiting request : requests) {
      request.future.completeExceptionally(
          new PageGoneException(request.page, request.id, request.channelName, why));
      request.cancelTimer();
      count++;
    }
    return count;
  }
}
