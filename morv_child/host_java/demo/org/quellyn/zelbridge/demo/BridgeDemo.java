package org.quellyn.zelbridge.demo;

import java.nio.ByteBuffer;
import java.nio.file.Path;
import java.time.Duration;
import java.util.Arrays;
import java.util.HexFormat;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import org.quellyn.zelbridge.BridgeKind;
import org.quellyn.zelbridge.InboundMessage;
import org.quellyn.zelbridge.MalformedMessageException;
import org.quellyn.zelbridge.OriginAllowlist;
import org.quellyn.zelbridge.OutboundMessage;
import org.quellyn.zelbridge.PageErrorException;
import org.quellyn.zelbridge.ZelBridgeHost;
import org.quellyn.zelbridge.ZelWire;
import org.quellyn.zelbridge.relay.RelayedRenderer;

/**
 * The page bridge from the host's side: a Java host built on the zel-bridge-host library talks
 * to the page in morv_child/demo/page.js, which runs in a renderer process on the CEF runtime
 * (morv_child's ChildApp on Node's V8) behind page_relay.mjs. Every "ZEL" message is printed
 * as the host sees it: direction, kind, id, channel, payload and its wire bytes.
 *
 * <p>scripts/demo.sh runs it as scene 1, with the jar of the install layout:
 *
 * <pre>
 *   MORV_RENDERER_ADDON=build/linux/cef_standin/addon/morv_renderer.node \
 *   java -cp build/dist/linux/lib/zel-bridge-host.jar:build/linux/morv_child/host_java/support-classes \
 *       org.quellyn.zelbridge.demo.BridgeDemo morv_child/host_java/relay/page_relay.mjs morv_child/demo/page.js
 * </pre>
 */
public final class BridgeDemo {
  record Page(int browserId) {}

  private static final int SHORT = 48;  // wire bytes are printed in full up to this length
  private static final Duration TIMEOUT = Duration.ofSeconds(30);
  private static final HexFormat HEX = HexFormat.ofDelimiter(" ");

  private final OriginAllowlist allowlist = OriginAllowlist.of("https://app.example.com");
  private RelayedRenderer relay;
  private ZelBridgeHost<Page> host;
  private Page page;
  private volatile int frameId;

  public static void main(String[] args) throws Exception {
    if (args.length != 2) {
      System.err.println("usage: BridgeDemo <page_relay.mjs> <page.js>  (MORV_RENDERER_ADDON set)");
      System.exit(2);
    }
    new BridgeDemo().run(Path.of(args[0]), Path.of(args[1]));
  }

  private static void show(String text) {
    System.out.println(text);
  }

  private static void describe(String direction, byte[] wire) {
    final InboundMessage m;
    try {
      m = ZelWire.decode(wire);
    } catch (MalformedMessageException e) {
      show("  " + direction + "  (" + wire.length + " bytes, not a valid bridge message)  wire " + HEX.formatHex(wire));
      return;
    }
    final String payload = m.kind() == BridgeKind.BINARY
        ? "[" + HEX.formatHex(m.payloadBytes()) + "]"
        : "\"" + m.payloadText() + "\"";
    show(String.format("  %s  %-7s id %-2s channel %-7s payload %s", direction,
        m.kind().name().toLowerCase(), Integer.toUnsignedString(m.requestId()), m.channel(), payload));
    final String bytes = wire.length <= SHORT
        ? HEX.formatHex(wire)
        : HEX.formatHex(wire, 0, ZelWire.HEADER_SIZE) + " | ...";
    show(" ".repeat(15) + "wire (" + wire.length + " bytes) " + bytes);
  }

  // ---- The glue a host writes around its CEF binding ------------------------------------

  private final class Glue implements RelayedRenderer.Listener {
    @Override
    public void onZel(RelayedRenderer.Frame frame, String url, ByteBuffer region) {
      final byte[] wire = new byte[region.remaining()];
      region.duplicate().get(wire);
      describe("page -> host", wire);
      if (!allowlist.allows(url)) {
        show("    host: refused, the frame's URL is not allowed: " + url);
        return;
      }
      try {
        host.receive(new Page(frame.browserId()), region);
      } catch (MalformedMessageException e) {
        show("    host: dropped by the codec, " + e.reason() + ": " + e.getMessage());
      }
    }

    @Override
    public void onPageGone(RelayedRenderer.Frame frame) {
      show("    host: the page went away (CEF reports the reload): pageGone(page)");
      host.pageGone(new Page(frame.browserId()));
    }

    @Override
    public void onMainFrameChanged(RelayedRenderer.Frame left, RelayedRenderer.Frame current) {
      show("    host: the browser's main frame changed (the back-forward cache): pageGone(page)");
      frameId = current.frameId();
      host.pageGone(new Page(current.browserId()));
    }
  }

  private void send(Page target, OutboundMessage message) {
    describe("host -> page", message.toByteArray());
    relay.send(frameId, message);
  }

  // ---- The conversation -----------------------------------------------------------------

  private void pageSaw() {
    final String lines = relay.command("eval", "pageLog.splice(0, pageLog.length).join('\\n')");
    if (lines.isEmpty()) return;
    for (String line : lines.split("\n")) show("    page: " + line);
  }

  private void watch(String what, CompletableFuture<String> request) {
    request.whenComplete((reply, error) -> {
      if (error == null) {
        show("    host: " + what + " resolved with \"" + reply + "\"");
      } else if (error instanceof PageErrorException pageError) {
        show("    host: " + what + " failed, PageErrorException text \"" + pageError.text() + "\""
            + (pageError.rendererError() != null ? " (the renderer's " + pageError.rendererError() + ")" : ""));
      } else {
        show("    host: " + what + " failed: " + error.getClass().getSimpleName() + ": " + error.getMessage());
      }
    });
  }

  private void run(Path relayScript, Path pageScript) throws Exception {
    relay = RelayedRenderer.start("node", relayScript, new Glue());
    host = new ZelBridgeHost<>(this::send);
    host.onRequest("session", request -> {
      show("    host: page request " + request.requestId() + " on session, answered with its id and channel:");
      request.reply("alice");
    });
    host.onRequest("db", request -> {
      show("    host: page request " + request.requestId() + " on db is refused:");
      request.fail("ACCESS_DENIED");
    });
    host.onText("chat", (from, channel, text) -> show("    host: onText(chat) got \"" + text + "\""));
    host.onBinary("blob", (from, channel, bytes) -> show("    host: onBinary(blob) got " + bytes.remaining() + " bytes"));
    try {
      allowlistScene();
      conversation(pageScript);
    } finally {
      host.close();
      relay.close();
    }
    show("\nthe conversation is over; the host is closed and the renderer process is disposed");
  }

  private void allowlistScene() {
    final List<String> entries = allowlist.entries();
    show("1. the allowlist: the host sends \"ZEL_CONFIG\" with [\"" + String.join("\", \"", entries) + "\"]");
    show("   and checks each sending frame's URL with OriginAllowlist, the same rules on the host's side");
    relay.command("config", entries.toArray(new String[0]));
    for (String url : List.of(
        "https://app.example.com.evil.example/",
        "https://app.example.com:x@evil.example/",
        "https://APP.example.com/",
        "https://app.example.com:8443/index.html")) {
      final List<String> opened = RelayedRenderer.words(relay.command("open", url));
      final boolean bridged = opened.get(0).equals("bridged");
      show(String.format("  %-42s renderer: %-8s host's check: %s", url,
          bridged ? "bridged" : "refused", allowlist.allows(url) ? "allowed" : "refused"));
      if (bridged && page == null) {
        page = new Page(Integer.parseInt(opened.get(1)));
        frameId = Integer.parseInt(opened.get(2));
      }
    }
  }

  private void conversation(Path pageScript) {
    show("\n2. the admitted page runs page.js; it registers its handlers and asks the host who it is");
    relay.command("load", pageScript.toString());
    pageSaw();

    show("\n3. text both ways");
    host.sendText(page, "chat", "hi page");
    pageSaw();
    show("   binary both ways");
    relay.command("eval", "sendBytes()");
    host.sendBinary(page, "blob", new byte[] {0x00, 0x7F, (byte) 0xFF});
    pageSaw();

    show("\n4. a host request answered through the page's promise; \"ticks\" keeps flowing meanwhile");
    show("   (the library picks the ids of the host's requests: even, 2, 4, ...; the page's are odd: 1, 3, 5, ...)");
    watch("request 2 (get theme)", host.request(page, "prefs", "get theme", TIMEOUT));
    pageSaw();
    show("   while request 2 waits, a text on \"prefs\" is held back; \"ticks\" is delivered at once:");
    host.sendText(page, "prefs", "queued behind request 2");
    pageSaw();
    host.sendText(page, "ticks", "tick 1");
    show("   the tick settled the promise: the answer comes back, then the held text is delivered");
    pageSaw();

    show("\n5. error answers, both ways");
    watch("request 4 (get font)", host.request(page, "prefs", "get font", TIMEOUT));
    pageSaw();
    host.sendText(page, "ticks", "tick 2");
    pageSaw();
    relay.command("eval", "askHost('db', 'SELECT * FROM secrets')");
    pageSaw();
    show("   (no onRequest handler on \"nobody\": the renderer answers with an error itself)");
    watch("request 6 (nobody)", host.request(page, "nobody", "anyone there?", TIMEOUT));
    pageSaw();

    show("\n6. malformed messages are dropped: the library builds none; bytes forged by hand reach the");
    show("   page's renderer and are dropped silently, and a renderer's malformed bytes are refused by the codec");
    final byte[] wrongVersion = OutboundMessage.text("chat", "hi page").toByteArray();
    wrongVersion[0] = 2;
    final byte[] valid = OutboundMessage.text("chat", "hi page").toByteArray();
    final byte[] tooLong = Arrays.copyOf(valid, valid.length + 1);
    for (byte[] bytes : List.of(wrongVersion, tooLong)) {
      describe("host -> page", bytes);
      relay.sendRaw(frameId, bytes);
      show("    page: saw nothing (" + relay.command("eval", "pageLog.length") + " log lines), nothing came back");
    }
    relay.command("forge", HEX.formatHex(wrongVersion));

    show("\n7. the page reloads while a host request waits: the request fails at once, not after its timeout");
    watch("request 8 (get language)", host.request(page, "prefs", "get language", TIMEOUT));
    pageSaw();
    show("   the page reloads (its context is released, as at every reload) and runs page.js again:");
    relay.command("reload");
    pageSaw();
  }
}
