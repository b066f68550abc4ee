package org.quellyn.zelbridge.endtoend;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.nio.ByteBuffer;
import java.nio.file.Path;
import java.time.Duration;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.quellyn.zelbridge.BridgeKind;
import org.quellyn.zelbridge.MalformedMessageException;
import org.quellyn.zelbridge.OriginAllowlist;
import org.quellyn.zelbridge.PageErrorException;
import org.quellyn.zelbridge.PageGoneException;
import org.quellyn.zelbridge.PageRequest;
import org.quellyn.zelbridge.RequestTimeoutException;
import org.quellyn.zelbridge.ZelBridgeHost;
import org.quellyn.zelbridge.relay.RelayedRenderer;

/**
 * A Java host converses with a page running on the CEF runtime (morv_child's ChildApp on
 * Node's V8) through relay/page_relay.mjs. The glue here is what a host writes around its CEF
 * binding: check the sending frame's URL, hand the bytes in, report a page gone, send what the
 * library builds to the frame.
 */
class EndToEndTest {
  record Page(int browserId) {}

  private static final String ALLOWED = "https://app.example.com";
  private static final Duration LONG = Duration.ofMinutes(10);
  private static final long WAIT_SECONDS = 30;  // only so that a broken run ends

  private final OriginAllowlist allowlist = OriginAllowlist.of(ALLOWED);
  // Everything the host observes, in the order it happens on the renderer's thread.
  private final BlockingQueue<String> log = new LinkedBlockingQueue<>();
  private final List<String> refusedUrls = Collections.synchronizedList(new ArrayList<>());
  private final List<Throwable> glueFailures = Collections.synchronizedList(new ArrayList<>());
  private final ExecutorService elsewhere = Executors.newSingleThreadExecutor();
  private final List<Integer> sentRequestIds = Collections.synchronizedList(new ArrayList<>());
  private volatile RelayedRenderer relay;
  private ZelBridgeHost<Page> host;
  private Page page;
  private volatile int frameId;

  private final class Glue implements RelayedRenderer.Listener {
    @Override
    public void onZel(RelayedRenderer.Frame frame, String url, ByteBuffer region) {
      // The frame's URL decides, not the page's say: a bridged page may have moved to a URL
      // that the host does not trust since.
      if (!allowlist.allows(url)) {
        refusedUrls.add(url);
        return;
      }
      try {
        host.receive(new Page(frame.browserId()), region);
      } catch (MalformedMessageException e) {
        glueFailures.add(e);
      } catch (RuntimeException e) {
        glueFailures.add(e);  // a handler's exception, handed back to the glue
      }
    }

    @Override
    public void onPageGone(RelayedRenderer.Frame frame) {
      final int failed = host.pageGone(new Page(frame.browserId()));
      log.add("gone:" + failed);
    }

    // A page entered the back-forward cache or came back: the browser's page is another
    // document now. What the host sends from here on goes to the new main frame.
    @Override
    public void onMainFrameChanged(RelayedRenderer.Frame left, RelayedRenderer.Frame current) {
      frameId = current.frameId();
      final int failed = host.pageGone(new Page(current.browserId()));
      log.add("changed:" + failed);
    }
  }

  @BeforeEach
  void openThePage() throws Exception {
    host = new ZelBridgeHost<>((target, message) -> {
      if (message.kind() == BridgeKind.REQUEST) sentRequestIds.add(message.requestId());
      relay.send(frameId, message);
    });
    host.onText("seen", (from, channel, text) -> log.add("seen:" + text));
    startRenderer();
  }

  // A renderer process with the conversation page, the relay's first browser: after a crash
  // its successor gets the same browser id, as CEF keeps a browser's identifier.
  private void startRenderer() throws Exception {
    relay = RelayedRenderer.start("node", Path.of(property("zelbridge.relay")), new Glue());
    relay.command("config", ALLOWED);
    final List<String> opened = RelayedRenderer.words(relay.command("open", ALLOWED + ":8443/index.html"));
    assertEquals("bridged", opened.get(0));
    page = new Page(Integer.parseInt(opened.get(1)));
    frameId = Integer.parseInt(opened.get(2));
    relay.command("load", Path.of(property("zelbridge.pages"), "conversation_page.js").toString());
    assertEquals("seen:loaded", next());
  }

  @AfterEach
  void closeThePage() throws Exception {
    host.close();
    relay.close();
    elsewhere.shutdownNow();
    assertEquals(0, relay.exitCode(), "the relay ended cleanly");
  }

  private static String property(String name) {
    final String value = System.getProperty(name);
    if (value == null) fail("run with -D" + name + "=... (CTest sets it)");
    return value;
  }

  private String next() throws InterruptedException {
    final String entry = log.poll(WAIT_SECONDS, TimeUnit.SECONDS);
    if (entry == null) fail("nothing more arrived; failures in the glue: " + glueFailures);
    return entry;
  }

  private List<String> next(int count) throws InterruptedException {
    final List<String> entries = new ArrayList<>();
    for (int i = 0; i < count; i++) entries.add(next());
    return entries;
  }

  private static String await(CompletableFuture<String> future) throws Exception {
    return future.get(WAIT_SECONDS, TimeUnit.SECONDS);
  }

  private static Throwable failureOf(CompletableFuture<String> future) throws Exception {
    try {
      future.get(WAIT_SECONDS, TimeUnit.SECONDS);
    } catch (ExecutionException e) {
      return e.getCause();
    }
    return fail("the request did not fail");
  }

  @Test
  void textBothWaysInRealUtf8() throws Exception {
    host.onText("chat", (from, channel, text) -> log.add("chat:" + text));
    host.onText("note", (from, channel, text) -> log.add("note:" + text));
    // An unpaired surrogate becomes U+FFFD on the wire, as the page's own texts do.
    host.sendText(page, "chat", "hi \u00e9\uD83D\uDE00\uD800!");
    assertEquals("chat:echo:hi \u00e9\uD83D\uDE00\uFFFD!", next());
    relay.command("eval", "zelBridge.sendText('note', 'from the page \\u00fc\\ud800'); 0");
    assertEquals("note:from the page \u00fc\uFFFD", next());
  }

  @Test
  void binaryBothWaysSmallAndLarge() throws Exception {
    final BlockingQueue<byte[]> blobs = new LinkedBlockingQueue<>();
    // The view is valid during the call only: copy it.
    host.onBinary("blob", (from, channel, bytes) -> {
      final byte[] copy = new byte[bytes.remaining()];
      bytes.get(copy);
      blobs.add(copy);
    });
    relay.command("eval", "sendBytes(3); 0");
    assertArrayEquals(new byte[] {0, 1, 2}, blobs.poll(WAIT_SECONDS, TimeUnit.SECONDS));

    host.sendBinary(page, "blob", new byte[] {0x00, 0x7F, (byte) 0xFF});
    assertArrayEquals(new byte[] {0x01, (byte) 0x80, 0x00}, blobs.poll(WAIT_SECONDS, TimeUnit.SECONDS));

    final ByteBuffer large = ByteBuffer.allocateDirect(1 << 20);
    for (int i = 0; i < large.capacity(); i++) large.put(i, (byte) (i * 7));
    host.sendBinary(page, "blob", large);
    final byte[] echoed = blobs.poll(WAIT_SECONDS, TimeUnit.SECONDS);
    assertEquals(1 << 20, echoed.length);
    for (int i = 0; i < echoed.length; i++) {
      if (echoed[i] != (byte) (i * 7 + 1)) fail("byte " + i + " came back as " + echoed[i]);
    }
  }

  @Test
  void pageRequestsAreAnsweredByTheHostExactlyOnce() throws Exception {
    final List<Integer> ids = Collections.synchronizedList(new ArrayList<>());
    host.onRequest("session", request -> {
      ids.add(request.requestId());
      request.reply("alice");
      request.reply("bob");  // refused: answered already
    });
    host.onRequest("db", request -> request.fail("ACCESS_DENIED"));
    // Answered later, from another thread.
    host.onRequest("slow", request -> elsewhere.execute(() -> request.reply("later " + request.text())));
    host.onRequest("broken", request -> {
      throw new IllegalStateException("a bug in the host's handler");
    });
    relay.command("eval", String.join("\n",
        "askHost('session', 'who am I?');",
        "askHost('db', 'SELECT * FROM secrets');",
        "askHost('slow', 'x');",
        "askHost('unhandled', '?');",
        "askHost('broken', '!');",
        "0"));
    final Set<String> outcomes = new HashSet<>(next(5));
    assertEquals(Set.of(
        "seen:reply:session:alice",
        "seen:error:db:ACCESS_DENIED",
        "seen:reply:slow:later x",
        "seen:error:unhandled:NO_HANDLER:unhandled",
        "seen:error:broken:HANDLER_ERROR"), outcomes);
    assertEquals(List.of(1), ids, "the page's first request has the id 1");
    assertEquals(1, glueFailures.size(), "the handler's exception reached the glue");
    assertInstanceOf(IllegalStateException.class, glueFailures.get(0));
    // The second reply reached nothing: one more request shows the page saw no stray answer.
    relay.command("eval", "askHost('session', 'again'); 0");
    assertEquals("seen:reply:session:alice", next());
  }

  @Test
  void hostRequestsAreAnsweredByThePage() throws Exception {
    final CompletableFuture<String> upper = host.request(page, "upper", "hello \u00e9", LONG);
    assertEquals("HELLO \u00c9", await(upper));

    final CompletableFuture<String> later = host.request(page, "later", "q", LONG);
    assertEquals("seen:later-request:q", next());
    host.sendText(page, "release", "");
    assertEquals("later:q", await(later));

    final PageErrorException thrown = (PageErrorException) failureOf(host.request(page, "throws", "", LONG));
    assertEquals("Uncaught Error: boom", thrown.text());
    assertNull(thrown.rendererError());
    final PageErrorException rejected = (PageErrorException) failureOf(host.request(page, "rejects", "x", LONG));
    assertEquals("denied: x", rejected.text());
    final PageErrorException nobody = (PageErrorException) failureOf(host.request(page, "nobody", "?", LONG));
    assertEquals("NO_HANDLER:nobody", nobody.text());
    assertEquals(PageErrorException.RendererError.NO_HANDLER, nobody.rendererError());
    assertEquals(List.of(2, 4, 6, 8, 10), sentRequestIds, "even ids, chosen by the library");
    assertEquals(0, host.waitingRequests(page));
  }

  @Test
  void messagesWaitBehindARequestThatWaitsForItsPromise() throws Exception {
    final CompletableFuture<String> later = host.request(page, "later", "first", LONG);
    later.whenComplete((reply, error) -> log.add("answer:" + reply));
    assertEquals("seen:later-request:first", next());
    host.sendText(page, "later", "held");
    host.sendText(page, "other", "free");
    // Another channel keeps flowing; the text on "later" waits behind the request.
    assertEquals("seen:other-text:free", next());
    host.sendText(page, "release", "");
    assertEquals(List.of("answer:later:first", "seen:later-text:held"), next(2));
  }

  @Test
  void aReloadFailsTheWaitingRequestsAtOnce() throws Exception {
    final CompletableFuture<String> first = host.request(page, "forever", "a", LONG);
    final CompletableFuture<String> queued = host.request(page, "forever", "b", LONG);  // behind it
    final CompletableFuture<String> other = host.request(page, "later", "c", LONG);
    assertEquals("seen:later-request:c", next());
    assertEquals(3, host.waitingRequests(page));

    assertEquals("bridged", relay.command("reload"));
    // The relay reported the released context before it answered: the glue has called
    // pageGone, and the futures failed then, not after their ten-minute timeout.
    for (CompletableFuture<String> future : List.of(first, queued, other)) {
      assertTrue(future.isCompletedExceptionally(), "failed at once");
      assertInstanceOf(PageGoneException.class, failureOf(future));
    }
    assertEquals(List.of("gone:3", "seen:loaded"), next(2));
    assertEquals(0, host.waitingRequests(page));
    // The reloaded page answers, also on the channel that was waiting before.
    assertEquals("AGAIN", await(host.request(page, "upper", "again", LONG)));
    final CompletableFuture<String> afterReload = host.request(page, "later", "d", LONG);
    assertEquals("seen:later-request:d", next());
    host.sendText(page, "release", "");
    assertEquals("later:d", await(afterReload));
  }

  @Test
  void anUnansweredRequestTimesOut() throws Exception {
    final Throwable failure = failureOf(host.request(page, "forever", "x", Duration.ofMillis(200)));
    assertInstanceOf(RequestTimeoutException.class, failure);
    assertEquals(0, host.waitingRequests(page));
  }

  @Test
  void theGlueRefusesMessagesFromAFrameWhoseUrlIsNotAllowed() throws Exception {
    host.onText("note", (from, channel, text) -> log.add("note:" + text));
    // A reload of the bridged page reports its URL and gets the bridge again; the page then
    // moves to a URL the host does not allow (as history.pushState would).
    assertEquals("bridged", relay.command("reload"));
    assertEquals(List.of("gone:0", "seen:loaded"), next(2));
    final String evil = ALLOWED + ":x@evil.example/";
    relay.command("seturl", evil);
    relay.command("eval", "zelBridge.sendText('note', 'from evil.example'); 0");
    assertEquals(List.of(evil), refusedUrls);
    relay.command("seturl", ALLOWED + "/app");
    relay.command("eval", "zelBridge.sendText('note', 'allowed again'); 0");
    assertEquals("note:allowed again", next());
  }

  @Test
  void aMalformedMessageFromARendererIsRefusedWithItsReason() throws Exception {
    relay.command("forge", "02 01 00000000 0400 02000000 63686174 6869");  // version 2
    relay.command("forge", "01 01 00000000 0400 02000000 63686174 686900");  // one byte more
    assertEquals(2, glueFailures.size());
    assertEquals(MalformedMessageException.Reason.UNKNOWN_VERSION,
        ((MalformedMessageException) glueFailures.get(0)).reason());
    assertEquals(MalformedMessageException.Reason.SIZE_MISMATCH,
        ((MalformedMessageException) glueFailures.get(1)).reason());
  }

  @Test
  void aLateAnswerNeverReachesTheNextDocumentInANewRendererProcess() throws Exception {
    final BlockingQueue<PageRequest<Page>> held = new LinkedBlockingQueue<>();
    host.onRequest("slow", held::add);
    relay.command("eval", "askHost('slow', 'from the first process'); 0");
    final PageRequest<Page> old = held.poll(WAIT_SECONDS, TimeUnit.SECONDS);
    assertEquals(1, old.requestId());

    // The renderer process ends (a crash); the host learns of it and reports the page gone.
    relay.close();
    assertEquals(0, relay.exitCode());
    host.pageGone(page);
    // The browser reloads in a new renderer process: its first page request is id 1 again.
    startRenderer();
    relay.command("eval", "askHost('slow', 'from the second process'); 0");
    final PageRequest<Page> fresh = held.poll(WAIT_SECONDS, TimeUnit.SECONDS);
    assertEquals(1, fresh.requestId());
    assertEquals(page, fresh.page(), "the same page key");

    final PageRequest.Outcome late = old.reply("meant for the first document");
    assertEquals(PageRequest.Outcome.SENT, fresh.reply("meant for the second document"));
    assertEquals("seen:reply:slow:meant for the second document", next(),
        "the second document's request got its own answer");
    assertEquals(PageRequest.Outcome.PAGE_GONE, late);
  }

  @Test
  void aPageRestoredFromTheBackForwardCacheIsANewDocumentToTheHost() throws Exception {
    final BlockingQueue<PageRequest<Page>> held = new LinkedBlockingQueue<>();
    host.onRequest("slow", held::add);
    relay.command("eval", "askHost('slow', 'before leaving'); 0");
    final PageRequest<Page> beforeLeaving = held.poll(WAIT_SECONDS, TimeUnit.SECONDS);
    final CompletableFuture<String> toTheLeavingPage = host.request(page, "forever", "x", LONG);
    final int first = frameId;

    // A same-site navigation keeps the page in the back-forward cache: the browser's main
    // frame changes, and the glue reports the page gone.
    final List<String> navigated =
        RelayedRenderer.words(relay.command("navigate", ALLOWED + ":8443/next.html"));
    assertEquals("bridged", navigated.get(0));
    assertEquals(List.of("changed:1", "seen:loaded"), next(2));
    assertEquals(Integer.parseInt(navigated.get(1)), frameId, "the glue follows the main frame");
    assertInstanceOf(PageGoneException.class, failureOf(toTheLeavingPage),
        "a host request to a page that entered the cache fails at the change");

    // The next page asks too, while the cached page's request is still held.
    relay.command("eval", "askHost('slow', 'from the next page'); 0");
    final PageRequest<Page> fromTheNextPage = held.poll(WAIT_SECONDS, TimeUnit.SECONDS);
    assertEquals(PageRequest.Outcome.PAGE_GONE, beforeLeaving.reply("meant for the cached page"),
        "nothing goes to the next page for the cached one");
    assertEquals(PageRequest.Outcome.SENT, fromTheNextPage.reply("for the next page"));
    assertEquals("seen:reply:slow:for the next page", next());

    // Back: the cached page is the browser's page again, a new document to the host. Its
    // request from before it left stays unanswered; it asks again, as on pageshow with
    // event.persisted, and that request is answered as any other.
    assertEquals(String.valueOf(first), relay.command("restore", String.valueOf(first)));
    assertEquals("changed:0", next());
    assertEquals(first, frameId);
    assertEquals(PageRequest.Outcome.PAGE_GONE, beforeLeaving.reply("after the restore"));
    relay.command("eval", "askHost('slow', 'again after the restore'); 0");
    final PageRequest<Page> again = held.poll(WAIT_SECONDS, TimeUnit.SECONDS);
    assertEquals("again after the restore", again.text());
    assertEquals(PageRequest.Outcome.SENT, again.reply("answered"));
    assertEquals("seen:reply:slow:answered", next());
    assertEquals("AGAIN", await(host.request(page, "upper", "again", LONG)),
        "host requests reach the restored page");
    // Nothing else reached either page: the request from before it left never settled.
    relay.command("eval", "0");
    assertNull(log.poll(), "nothing more: " + log);
  }
}
