package org.quellyn.zelbridge;

import java.nio.ByteBuffer;
import java.time.Duration;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Objects;
import java.util.Set;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.Executor;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ScheduledFuture;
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
 * future completes on the thread that received its answer, on the thread that called {@link
 * #pageGone} or {@link #close}, or, at its timeout, on a thread of the library's own (or of
 * the executor given for that; on the timer thread only if that executor refuses the task);
 * stages added with the non-async methods of {@link CompletableFuture} run there too. No lock
 * is held while a handler, the sender or a future's stages run, so each of them may call back
 * into this object.
 *
 * @param <P> the host's page key
 */
public final class ZelBridgeHost<P> implements AutoCloseable {
  /**
   * The error text of the answer {@link #refuse} gives a page request: the page's promise is
   * rejected with an Error whose message is "REFUSED".
   */
  public static final String REFUSED = "REFUSED";

  /**
   * Receives the text messages of one channel.
   *
   * @param <P> the host's page key
   */
  @FunctionalInterface
  public interface TextHandler<P> {
    /**
     * A text message arrived.
     *
     * @param page the page that sent it
     * @param channel its channel
     * @param text its text
     */
    void onText(P page, String channel, String text);
  }

  /**
   * Receives the binary messages of one channel.
   *
   * @param <P> the host's page key
   */
  @FunctionalInterface
  public interface BinaryHandler<P> {
    /**
     * A binary message arrived.
     *
     * @param page the page that sent it
     * @param channel its channel
     * @param bytes a read-only view into the message's region, valid only during the call:
     *     copy what you keep
     */
    void onBinary(P page, String channel, ByteBuffer bytes);
  }

  /**
   * Receives the page requests of one channel; each must be answered exactly once.
   *
   * @param <P> the host's page key
   */
  @FunctionalInterface
  public interface RequestHandler<P> {
    /**
     * A page request arrived.
     *
     * @param request the request, to answer now or later from any thread
     */
    void onRequest(PageRequest<P> request);
  }

  /** What {@link #receive} or {@link #refuse} did with a message. */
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
    /**
     * Refused by {@link #refuse}: a page request was failed with {@link #REFUSED}, anything
     * else was dropped.
     */
    REFUSED,
  }

  private final PageSender<P> sender;
  private final ScheduledExecutorService timeouts;
  private final Executor completions;
  private final Map<String, TextHandler<P>> textHandlers = new ConcurrentHashMap<>();
  private final Map<String, BinaryHandler<P>> binaryHandlers = new ConcurrentHashMap<>();
  private final Map<String, RequestHandler<P>> requestHandlers = new ConcurrentHashMap<>();

  private final Object lock = new Object();
  // Guarded by lock: the waiting host requests of each page, in the order they were made (a
  // page has an entry only while it has some); the timed-out ones whose completion was handed
  // to the completions executor and has not run yet, so that pageGone and close can still end
  // them should that executor never run it; and the current document of each page that made
  // page requests since its last pageGone.
  private final Map<P, Map<Integer, Waiting>> waiting = new HashMap<>();
  private final Map<P, Set<Waiting>> handedOver = new HashMap<>();
  private final Map<P, PageDocument> documents = new HashMap<>();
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
    // Set under lock when the timeout came.
    RequestTimeoutException timedOut;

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
   * A host whose timeouts run on the library's own threads: one timer thread shared by all
   * such hosts, and threads that complete the futures of timed-out requests. They are daemons
   * and end when idle, so a host that is dropped without {@link #close} leaves none behind.
   *
   * @param sender the glue that sends a built message to a page
   */
  public ZelBridgeHost(PageSender<P> sender) {
    this(sender, LibraryThreads.TIMEOUTS, LibraryThreads.COMPLETIONS, new HostRequestIds());
  }

  /**
   * A host whose request timeouts are timed on {@code timeouts}, which the host owns and
   * shuts down itself ({@link #close} leaves it running); timed-out futures complete on the
   * library's own threads.
   *
   * @param sender the glue that sends a built message to a page
   * @param timeouts the scheduler of the timeouts; a {@link
   *     java.util.concurrent.ScheduledThreadPoolExecutor} should have {@code
   *     setRemoveOnCancelPolicy(true)}, so that answered requests leave its queue at once
   */
  public ZelBridgeHost(PageSender<P> sender, ScheduledExecutorService timeouts) {
    this(sender, Objects.requireNonNull(timeouts, "timeouts"), LibraryThreads.COMPLETIONS,
        new HostRequestIds());
  }

  /**
   * A host whose request timeouts are timed on {@code timeouts} and whose timed-out futures
   * complete, with their non-async stages, on {@code completions}; the host owns both.
   *
   * @param sender the glue that sends a built message to a page
   * @param timeouts the scheduler of the timeouts
   * @param completions where timed-out futures complete; it must run or refuse every task it
   *     is given. If it refuses one (throws anything at all), that future completes on the
   *     timer's thread instead; one it drops without running it completes only when {@link
   *     #pageGone} or {@link #close} comes
   */
  public ZelBridgeHost(PageSender<P> sender, ScheduledExecutorService timeouts,
      Executor completions) {
    this(sender, Objects.requireNonNull(timeouts, "timeouts"),
        Objects.requireNonNull(completions, "completions"), new HostRequestIds());
  }

  // Tests start the ids near the wrap.
  ZelBridgeHost(PageSender<P> sender, ScheduledExecutorService timeouts, Executor completions,
      HostRequestIds ids) {
    this.sender = Objects.requireNonNull(sender, "sender");
    this.timeouts = timeouts;
    this.completions = completions;
    this.ids = ids;
  }

  // ---- Handlers ------------------------------------------------------------------------

  /**
   * Registers the handler of the channel's text messages, replacing any.
   *
   * @param channel 1 to 255 printable ASCII characters
   * @param handler the handler; null removes the channel's
   * @throws IllegalArgumentException the channel is not a valid name
   */
  public void onText(String channel, TextHandler<P> handler) {
    register(textHandlers, channel, handler);
  }

  /**
   * Registers the handler of the channel's binary messages, replacing any.
   *
   * @param channel 1 to 255 printable ASCII characters
   * @param handler the handler; null removes the channel's
   * @throws IllegalArgumentException the channel is not a valid name
   */
  public void onBinary(String channel, BinaryHandler<P> handler) {
    register(binaryHandlers, channel, handler);
  }

  /**
   * Registers the handler of the channel's page requests, replacing any. A page request on a
   * channel without one is failed at once with "NO_HANDLER:" and the channel.
   *
   * @param channel 1 to 255 printable ASCII characters
   * @param handler the handler; null removes the channel's
   * @throws IllegalArgumentException the channel is not a valid name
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
   * shared-memory region's bytes after checking the sending frame ({@link OriginAllowlist} or
   * {@link ExactOrigins}, and that it is the main frame). The region is read during the call
   * only; release it afterwards.
   *
   * <p>Text and binary messages go to the channel's handler (or are dropped); a page request
   * becomes a {@link PageRequest} for the channel's request handler (or is failed with
   * "NO_HANDLER:" and the channel); a reply or error completes the host request with the
   * same id and channel (or is ignored).
   *
   * <p>Whatever a handler throws comes out of this call: runtime exceptions and errors as they
   * are, a checked exception wrapped in an {@link java.lang.reflect.UndeclaredThrowableException}.
   * A page request is never left without an answer by it: one its handler left unanswered, or
   * one whose text could not be read, is failed with "HANDLER_ERROR" first; and a host request
   * whose answer could not be read fails with {@link UnreadableAnswerException}. What the
   * {@link PageSender} throws for an answer sent during the call comes out the same way.
   *
   * @param page the page key of the frame the message came from
   * @param region the message's bytes, from the buffer's position to its limit
   * @return what was done with the message
   * @throws MalformedMessageException the bytes failed the arrival checks: drop them
   */
  public Delivery receive(P page, ByteBuffer region) throws MalformedMessageException {
    Objects.requireNonNull(page, "page");
    return dispatch(page, ZelWire.decode(region));
  }

  /**
   * {@link #receive(Object, ByteBuffer)} for bytes in an array.
   *
   * @param page the page key of the frame the message came from
   * @param region the message's bytes
   * @return what was done with the message
   * @throws MalformedMessageException the bytes failed the arrival checks: drop them
   */
  public Delivery receive(P page, byte[] region) throws MalformedMessageException {
    Objects.requireNonNull(page, "page");
    return dispatch(page, ZelWire.decode(region));
  }

  /**
   * Refuses a message from a frame the host does not accept (its URL is not allowed): a page
   * request is failed at once with {@link #REFUSED}, so that the page's promise does not wait
   * forever; any other message is dropped. Only for a message from the page's main frame,
   * which is where the answer goes: drop messages from other frames without an answer, since
   * only a compromised renderer sends them.
   *
   * @param page the page key of the frame the message came from
   * @param region the message's bytes, from the buffer's position to its limit
   * @return {@link Delivery#REFUSED}
   * @throws MalformedMessageException the bytes failed the arrival checks: drop them
   * @throws RuntimeException whatever the {@link PageSender} threw for the answer (a checked
   *     exception wrapped in an {@link java.lang.reflect.UndeclaredThrowableException})
   */
  public Delivery refuse(P page, ByteBuffer region) throws MalformedMessageException {
    Objects.requireNonNull(page, "page");
    return refuse(page, ZelWire.decode(region));
  }

  /**
   * {@link #refuse(Object, ByteBuffer)} for bytes in an array.
   *
   * @param page the page key of the frame the message came from
   * @param region the message's bytes
   * @return {@link Delivery#REFUSED}
   * @throws MalformedMessageException the bytes failed the arrival checks: drop them
   */
  public Delivery refuse(P page, byte[] region) throws MalformedMessageException {
    Objects.requireNonNull(page, "page");
    return refuse(page, ZelWire.decode(region));
  }

  private Delivery refuse(P page, InboundMessage message) {
    if (message.kind() == BridgeKind.REQUEST) answerAtOnce(page, message, REFUSED);
    return Delivery.REFUSED;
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
    try {
      handler.onBinary(page, message.channel(), message.payload());
    } catch (Throwable thrown) {
      throw Throwables.unchecked(thrown);
    }
    return Delivery.DELIVERED;
  }

  private Delivery deliverText(P page, InboundMessage message) {
    final TextHandler<P> handler = textHandlers.get(message.channel());
    if (handler == null) return Delivery.NO_HANDLER;
    final String text = message.payloadText();
    try {
      handler.onText(page, message.channel(), text);
    } catch (Throwable thrown) {
      throw Throwables.unchecked(thrown);
    }
    return Delivery.DELIVERED;
  }

  private Delivery deliverPageRequest(P page, InboundMessage message) {
    final String channel = message.channel();
    final RequestHandler<P> handler = requestHandlers.get(channel);
    if (handler == null) {
      // Answered without decoding the payload (up to 256 MiB) that nobody will read.
      answerAtOnce(page, message, PageErrorException.NO_HANDLER_PREFIX + channel);
      return Delivery.NO_HANDLER;
    }
    final PageRequest<P> request;
    try {
      request = new PageRequest<>(sender, page, currentDocument(page), message);
    } catch (Throwable thrown) {
      // Its text could not be read (out of memory): the page still gets an answer.
      try {
        answerAtOnce(page, message, PageErrorException.HANDLER_ERROR);
      } catch (Throwable sendFailure) {
        thrown.addSuppressed(sendFailure);
      }
      throw Throwables.unchecked(thrown);
    }
    try {
      handler.onRequest(request);
    } catch (Throwable thrown) {
      try {
        request.fail(PageErrorException.HANDLER_ERROR);
      } catch (Throwable sendFailure) {
        thrown.addSuppressed(sendFailure);
      }
      throw Throwables.unchecked(thrown);
    }
    return Delivery.DELIVERED;
  }

  /** An error answer to a page request, sent before the receiving call returns. */
  private void answerAtOnce(P page, InboundMessage request, String errorText) {
    final OutboundMessage answer = OutboundMessage.answer(BridgeKind.ERROR, request.requestId(),
        request.channelBytesShared(), errorText);
    try {
      sender.send(page, answer);
    } catch (Throwable thrown) {
      throw Throwables.unchecked(thrown);
    }
  }

  private PageDocument currentDocument(P page) {
    synchronized (lock) {
      return documents.computeIfAbsent(page, p -> new PageDocument());
    }
  }

  private Delivery settleHostRequest(P page, InboundMessage answer) {
    final Waiting request;
    synchronized (lock) {
      final Map<Integer, Waiting> table = waiting.get(page);
      final Waiting found = table == null ? null : table.get(answer.requestId());
      if (found == null || !Arrays.equals(found.channel, answer.channelBytesShared())) {
        return Delivery.STRAY_ANSWER;
      }
      removeWaiting(found);
      request = found;
    }
    final String text;
    try {
      text = answer.payloadText();
    } catch (Throwable thrown) {
      // Out of the table already: nothing else would ever complete the future.
      request.future.completeExceptionally(
          new UnreadableAnswerException(page, request.id, request.channelName, thrown));
      throw Throwables.unchecked(thrown);
    }
    if (answer.kind() == BridgeKind.REPLY) {
      request.future.complete(text);
    } else {
      request.future.completeExceptionally(
          new PageErrorException(page, request.id, request.channelName, text));
    }
    return Delivery.ANSWERED;
  }

  // ---- Sending ---------------------------------------------------------------------------

  /**
   * Sends a text message to the channel's {@code onText} handler of the page.
   *
   * @param page the page key
   * @param channel 1 to 255 printable ASCII characters
   * @param text the text
   * @throws IllegalArgumentException the channel is not a valid name
   * @throws MessageTooLargeException the message would exceed the size limit
   * @throws RuntimeException whatever the {@link PageSender} threw (a checked exception
   *     wrapped in an {@link java.lang.reflect.UndeclaredThrowableException})
   */
  public void sendText(P page, String channel, String text) {
    send(page, OutboundMessage.text(channel, text));
  }

  /**
   * Sends the bytes to the channel's {@code onBinary} handler of the page.
   *
   * @param page the page key
   * @param channel 1 to 255 printable ASCII characters
   * @param bytes the bytes
   * @throws IllegalArgumentException the channel is not a valid name
   * @throws MessageTooLargeException the message would exceed the size limit
   * @throws RuntimeException whatever the {@link PageSender} threw, as for {@link #sendText}
   */
  public void sendBinary(P page, String channel, byte[] bytes) {
    send(page, OutboundMessage.binary(channel, bytes));
  }

  /**
   * Sends the buffer's remaining bytes, written straight into the message's region.
   *
   * @param page the page key
   * @param channel 1 to 255 printable ASCII characters
   * @param bytes the bytes from the buffer's position to its limit; the position is kept
   * @throws IllegalArgumentException the channel is not a valid name
   * @throws MessageTooLargeException the message would exceed the size limit
   * @throws RuntimeException whatever the {@link PageSender} threw, as for {@link #sendText}
   */
  public void sendBinary(P page, String channel, ByteBuffer bytes) {
    send(page, OutboundMessage.binary(channel, bytes));
  }

  private void send(P page, OutboundMessage message) {
    Objects.requireNonNull(page, "page");
    try {
      sender.send(page, message);
    } catch (Throwable thrown) {
      throw Throwables.unchecked(thrown);
    }
  }

  /**
   * Sends a host request to the channel's {@code onRequest} handler of the page. The id is
   * chosen here: even, never 0, and not one that still waits for an answer from this page.
   *
   * <p>The future completes with the page's reply text, or fails with {@link
   * PageErrorException} (the page's error text, e.g. "NO_HANDLER:prefs"), {@link
   * RequestTimeoutException} after {@code timeout}, {@link PageGoneException} at once when
   * the host reports the page gone ({@link #pageGone}), {@link RequestNotSentException} (the
   * {@link PageSender} or the scheduler of the timeouts threw anything at all) or {@link
   * UnreadableAnswerException}. Cancelling
   * the future releases the request's entry and timer; the page still got the request.
   *
   * @param page the page key
   * @param channel 1 to 255 printable ASCII characters
   * @param text the request's text
   * @param timeout how long to wait for the answer; positive
   * @return the answer to come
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
    // Whatever completes the future (an answer, the timeout, pageGone, close, or the host
    // cancelling it) releases the entry and the timer.
    request.future.whenComplete((value, error) -> release(request));
    // Registered before it is sent: the answer may arrive on another thread before send
    // returns, or from inside it.
    try {
      request.timer = timeouts.schedule(() -> expire(request), nanos(timeout), TimeUnit.NANOSECONDS);
    } catch (Throwable refused) {
      // Whatever the scheduler throws (shut down, or a host's own that fails otherwise): a
      // request without a timeout is not sent at all.
      fail(request, new RequestNotSentException(page, request.id, channel, refused));
      return request.future;
    }
    if (request.future.isDone()) {
      // Finished already on another thread (pageGone, close, a cancel): the page never sees it.
      request.cancelTimer();
      return request.future;
    }
    try {
      sender.send(page, unnumbered.withRequestId(request.id));
    } catch (Throwable thrown) {
      fail(request, new RequestNotSentException(page, request.id, channel, thrown));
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

  // On the timer's thread, which must stay free for every other timeout: the future and the
  // stages the host hung on it (a retry that blocks, say) run elsewhere.
  private void expire(Waiting request) {
    final RequestTimeoutException why = new RequestTimeoutException(request.page, request.id,
        request.channelName, request.timeout);
    synchronized (lock) {
      if (!removeWaiting(request)) return;
      // Kept until the future completes: an executor that drops the task instead of running
      // it would otherwise leave the future to nothing at all.
      request.timedOut = why;
      handedOver.computeIfAbsent(request.page, p -> new LinkedHashSet<>()).add(request);
    }
    try {
      completions.execute(() -> request.future.completeExceptionally(why));
    } catch (Throwable refused) {
      // Refused, however the executor says so: better completed here than never.
      why.addSuppressed(refused);
      request.future.completeExceptionally(why);
    }
  }

  /** Fails the request if it still waits; nothing happens if it was finished another way. */
  private void fail(Waiting request, HostRequestException why) {
    synchronized (lock) {
      if (!removeWaiting(request)) return;
    }
    request.future.completeExceptionally(why);
  }

  private void release(Waiting request) {
    synchronized (lock) {
      removeWaiting(request);
      forgetHandedOver(request);
    }
    request.cancelTimer();
  }

  // Holding lock.
  private void forgetHandedOver(Waiting request) {
    final Set<Waiting> set = handedOver.get(request.page);
    if (set != null && set.remove(request) && set.isEmpty()) handedOver.remove(request.page);
  }

  // Holding lock. False when the request was no longer waiting.
  private boolean removeWaiting(Waiting request) {
    final Map<Integer, Waiting> table = waiting.get(request.page);
    if (table == null || !table.remove(request.id, request)) return false;
    if (table.isEmpty()) waiting.remove(request.page);
    return true;
  }

  // ---- Pages going away ------------------------------------------------------------------

  /**
   * The page's document went away: it was reloaded or replaced by a navigation, its browser
   * closed, or its renderer process ended. Every host request still waiting for this page
   * fails at once with {@link PageGoneException}, in the order they were made; answers that
   * arrive for them later are ignored. Page requests received from the page until now belong
   * to the document that went away: answering them sends nothing any more ({@link
   * PageRequest.Outcome#PAGE_GONE}). The key may be used again for the next document.
   *
   * @param page the page key
   * @return how many host requests failed
   */
  public int pageGone(P page) {
    final Map<Integer, Waiting> table;
    final Set<Waiting> timedOut;
    final PageDocument document;
    synchronized (lock) {
      table = waiting.remove(page);
      timedOut = handedOver.remove(page);
      document = documents.remove(page);
    }
    if (document != null) document.end();
    completeTimedOut(timedOut == null ? List.of() : timedOut);
    return failAll(table == null ? List.of() : table.values(), "the page went away before it answered");
  }

  /**
   * How many host requests to the page wait for their answer.
   *
   * @param page the page key
   * @return the number of requests made and neither answered nor ended another way
   */
  public int waitingRequests(P page) {
    synchronized (lock) {
      final Map<Integer, Waiting> table = waiting.get(page);
      return table == null ? 0 : table.size();
    }
  }

  /**
   * Fails every waiting host request with {@link PageGoneException} and refuses new ones.
   * Receiving and sending messages keep working. Executors given to the constructor keep
   * running; the library's own threads end by themselves when idle. Calling it again does
   * nothing.
   */
  @Override
  public void close() {
    final List<Waiting> all = new ArrayList<>();
    final List<Waiting> timedOut = new ArrayList<>();
    synchronized (lock) {
      if (closed) return;
      closed = true;
      for (Map<Integer, Waiting> table : waiting.values()) all.addAll(table.values());
      waiting.clear();
      for (Set<Waiting> set : handedOver.values()) timedOut.addAll(set);
      handedOver.clear();
    }
    completeTimedOut(timedOut);
    failAll(all, "the bridge host was closed before the page answered");
  }

  // Timed-out requests whose completion the executor has not run (yet, or ever): they end
  // here, with their timeout; the executor's task then finds them done.
  private void completeTimedOut(Iterable<Waiting> requests) {
    for (Waiting request : requests) request.future.completeExceptionally(request.timedOut);
  }

  private int failAll(Iterable<Waiting> requests, String why) {
    int count = 0;
    for (Waiting request : requests) {
      request.future.completeExceptionally(
          new PageGoneException(request.page, request.id, request.channelName, why));
      count++;
    }
    return count;
  }
}
