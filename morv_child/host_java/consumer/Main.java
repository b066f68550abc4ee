package zel.consumer;

import java.nio.ByteBuffer;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import org.quellyn.zelbridge.ExactOrigins;
import org.quellyn.zelbridge.MalformedMessageException;
import org.quellyn.zelbridge.OriginAllowlist;
import org.quellyn.zelbridge.OutboundMessage;
import org.quellyn.zelbridge.ZelBridgeHost;
import org.quellyn.zelbridge.ZelWire;

/**
 * A modular consumer of zel-bridge-host, resolved from the installed Maven layout: a host that
 * answers a page's request and makes one of its own, every message through a direct buffer as
 * through a shared-memory region. Exits with 1 when anything is not as the library documents.
 */
public final class Main {
  private Main() {}

  /**
   * Runs the conversation.
   *
   * @param args not used
   * @throws Exception a failure of the check
   */
  public static void main(String[] args) throws Exception {
    final List<ByteBuffer> sent = new ArrayList<>();
    try (ZelBridgeHost<String> host = new ZelBridgeHost<>((page, message) -> {
      final ByteBuffer region = ByteBuffer.allocateDirect(message.size());
      message.writeTo(region);
      sent.add(region.flip());
    })) {
      host.onRequest("echo", request -> request.reply("echo:" + request.text()));
      host.receive("page", OutboundMessage.request(1, "echo", "hi").toByteArray());
      final CompletableFuture<String> theme = host.request("page", "prefs", "theme",
          Duration.ofSeconds(30));
      check(sent.size() == 2, "an answer and a request were sent");
      check("echo:hi".equals(ZelWire.decode(sent.get(0)).payloadText()), "the answer's text");
      final int id = ZelWire.decode(sent.get(1)).requestId();
      host.receive("page", OutboundMessage.reply(id, "prefs", "dark").toByteArray());
      check("dark".equals(theme.get(30, TimeUnit.SECONDS)), "the host request's answer");
    }
    check(OriginAllowlist.of("https://app.example.com").allows("https://app.example.com/x"),
        "the allowlist");
    check(!ExactOrigins.of("http://localhost:5173").allows("http://localhost:3000/"),
        "the exact origins");
    try {
      ZelWire.decode(new byte[3]);
      check(false, "a malformed message was refused");
    } catch (MalformedMessageException expected) {
      // as documented
    }
    System.out.println("zel-bridge-host works from its module");
  }

  private static void check(boolean holds, String what) {
    if (!holds) {
      System.err.println("not as documented: " + what);
      System.exit(1);
    }
  }
}
