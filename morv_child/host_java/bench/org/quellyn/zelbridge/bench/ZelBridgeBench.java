package org.quellyn.zelbridge.bench;

import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.atomic.AtomicReference;
import org.quellyn.zelbridge.MalformedMessageException;
import org.quellyn.zelbridge.OutboundMessage;
import org.quellyn.zelbridge.ZelBridgeHost;
import org.quellyn.zelbridge.ZelWire;

/**
 * The library's figures, each as a ratio against a limit measured in the same run, so the
 * machine's speed cancels out (1 means "as fast as the limit"):
 *
 * <ul>
 *   <li>encoding a 16 MiB binary into a direct buffer (the shared-memory region) against a bulk
 *       {@code ByteBuffer.put} of the same bytes into it; target at least 0.8;
 *   <li>decoding a 1 MiB text with many non-ASCII characters from a direct buffer against
 *       {@code new String(bytes, UTF_8)}; target at least 0.8;
 *   <li>the same for that text with one U+FFFD in it, which any page can send, for a text of
 *       U+FFFD only and for ASCII with one U+FFFD; target at least 0.8 each;
 *   <li>the same for a text with U+FFFD close together among other characters, where each
 *       character is looked at; no target: what the check costs at its most;
 *   <li>a host request's round trip (request built and sent, answered on another thread, the
 *       answer decoded and the future completed) against a bare {@link CompletableFuture}
 *       handed to another thread the same way and completed there; no target: the library's
 *       fixed cost per request.
 * </ul>
 *
 * Each figure is the best of several timed runs after a warm-up, the library's and the
 * limit's in turns. {@code --short} runs a few
 * iterations only (the test command, so that the program keeps working).
 */
public final class ZelBridgeBench {
  private static final int MIB = 1 << 20;
  private static final int IN_FLIGHT = 1000;

  private final int runs;
  private final int warmups;
  private final int roundTrips;

  private ZelBridgeBench(boolean quick) {
    runs = quick ? 3 : 30;
    warmups = quick ? 2 : 20;
    roundTrips = quick ? 2_000 : 100_000;
  }

  public static void main(String[] args) throws Exception {
    final boolean quick = List.of(args).contains("--short");
    final ZelBridgeBench bench = new ZelBridgeBench(quick);
    System.out.printf("%-58s %12s %12s %7s %7s%n", "figure", "library", "limit", "ratio", "target");
    bench.encodeBinary();
    bench.decodeText("decode a 1 MiB text (non-ASCII) from a direct buffer", false);
    bench.decodeText("decode a 1 MiB text (non-ASCII, one U+FFFD)", true);
    // Texts a page may send just as well: U+FFFD throughout, or once in plain ASCII.
    bench.decodeMib("decode a 1 MiB text (U+FFFD only)", "\uFFFD".repeat(MIB / 3), ">= 0.8");
    bench.decodeMib("decode a 1 MiB text (ASCII, one U+FFFD)", "\uFFFD" + "x".repeat(MIB), ">= 0.8");
    // The costliest to check: U+FFFD close together among other characters, each looked at.
    bench.decodeMib("decode a 1 MiB text (U+FFFD after every 9 ASCII)",
        ("x".repeat(9) + "\uFFFD").repeat(MIB / 12), "");
    bench.roundTrip();
  }

  private interface Body {
    void run() throws Exception;
  }

  /**
   * Best time of one run of each, in nanoseconds. The two are warmed up and timed in turns, so
   * that the compiler's work, the collector and the machine's other load fall on both alike.
   */
  private long[] best(Body library, Body limit) throws Exception {
    for (int i = 0; i < warmups; i++) {
      library.run();
      limit.run();
    }
    final long[] best = {Long.MAX_VALUE, Long.MAX_VALUE};
    for (int i = 0; i < runs; i++) {
      best[0] = Math.min(best[0], time(library));
      best[1] = Math.min(best[1], time(limit));
    }
    return best;
  }

  private static long time(Body body) throws Exception {
    final long start = System.nanoTime();
    body.run();
    return System.nanoTime() - start;
  }

  private static void print(String figure, double library, double limit, String unit, String target) {
    System.out.printf("%-58s %9.3f %-2s %9.3f %-2s %7.2f %7s%n", figure, library, unit, limit, unit,
        limit / library, target);
  }

  private void encodeBinary() throws Exception {
    final byte[] payload = new byte[16 * MIB];
    new Random(1).nextBytes(payload);
    final OutboundMessage message = OutboundMessage.binary("blob", payload);
    // The region as the glue gets it, already touched, as a reused shared-memory mapping is.
    final ByteBuffer region = ByteBuffer.allocateDirect(message.size());
    final long[] times = best(() -> {
      region.clear();
      OutboundMessage.binary("blob", payload).writeTo(region);
    }, () -> {
      region.clear();
      region.put(payload);
    });
    print("encode a 16 MiB binary into a direct buffer", times[0] / 1e6, times[1] / 1e6, "ms", ">= 0.8");
    if (region.get(message.size() - 1) != payload[payload.length - 1]) throw new AssertionError();
  }

  private void decodeText(String figure, boolean replacement) throws Exception {
    final StringBuilder text = new StringBuilder();
    final Random random = new Random(2);
    final String alphabet = "abc d\u00e9f\u00fc\u00df\u20ac\u4e2d\u6587 \u0436\u0437";
    while (text.length() < 700_000) text.append(alphabet.charAt(random.nextInt(alphabet.length())));
    if (replacement) text.setCharAt(1000, '\uFFFD');
    decodeMib(figure, text.toString(), ">= 0.8");
  }

  /** Decodes the text's first MiB of UTF-8 (cut at a character, padded with ASCII). */
  private void decodeMib(String figure, String text, String target) throws Exception {
    final byte[] utf8 = text.getBytes(StandardCharsets.UTF_8);
    final byte[] mib = new byte[MIB];
    System.arraycopy(utf8, 0, mib, 0, Math.min(utf8.length, MIB));
    // Cut at a character boundary, then pad with ASCII to exactly 1 MiB.
    int end = Math.min(utf8.length, MIB);
    while (end > 0 && (mib[end - 1] & 0xC0) == 0x80) end--;
    if (end > 0 && (mib[end - 1] & 0x80) != 0) end--;
    for (int i = end; i < MIB; i++) mib[i] = 'x';
    final byte[] wire = OutboundMessage.text("t", new String(mib, StandardCharsets.UTF_8)).toByteArray();
    final ByteBuffer region = ByteBuffer.allocateDirect(wire.length).put(wire).flip();
    final String[] sink = new String[2];
    final long[] times = best(() -> sink[0] = ZelWire.decode(region).payloadText(),
        () -> sink[1] = new String(mib, StandardCharsets.UTF_8));
    if (!sink[0].equals(sink[1])) throw new AssertionError("the texts differ");
    print(figure, times[0] / 1e6, times[1] / 1e6, "ms", target);
  }

  private void roundTrip() throws Exception {
    final BlockingQueue<Object> toOtherThread = new LinkedBlockingQueue<>();
    final Object stop = new Object();
    final AtomicReference<ZelBridgeHost<String>> hostRef = new AtomicReference<>();
    final byte[] reply = OutboundMessage.reply(0, "c", "a").toByteArray();
    // The other thread plays the renderer: it writes each request into a region as the glue
    // would, then answers with a reply carrying its id; or completes a bare future.
    final Thread other = new Thread(() -> {
      final ByteBuffer region = ByteBuffer.allocateDirect(64);
      final ByteBuffer answer = ByteBuffer.allocateDirect(reply.length);
      answer.put(reply).flip();
      try {
        while (true) {
          final Object item = toOtherThread.take();
          if (item == stop) return;
          if (item instanceof CompletableFuture<?>) {
            @SuppressWarnings("unchecked")
            final CompletableFuture<String> bare = (CompletableFuture<String>) item;
            bare.complete("a");
            continue;
          }
          final OutboundMessage request = (OutboundMessage) item;
          region.clear();
          request.writeTo(region);
          final int id = request.requestId();
          for (int i = 0; i < 4; i++) answer.put(2 + i, (byte) (id >>> (8 * i)));
          hostRef.get().receive("page", answer);
        }
      } catch (InterruptedException | MalformedMessageException e) {
        throw new IllegalStateException(e);
      }
    }, "renderer");
    other.start();
    try (ZelBridgeHost<String> host = new ZelBridgeHost<>((page, message) -> toOtherThread.add(message))) {
      hostRef.set(host);
      final Duration timeout = Duration.ofMinutes(1);
      // Batches in flight at once, as a busy host has them: the wake-up of the other thread
      // is shared by many requests, so the library's own work per request shows.
      final List<CompletableFuture<String>> futures = new ArrayList<>(IN_FLIGHT);
      final long[] times = best(() -> {
        for (int batch = 0; batch < roundTrips / IN_FLIGHT; batch++) {
          futures.clear();
          for (int i = 0; i < IN_FLIGHT; i++) futures.add(host.request("page", "c", "q", timeout));
          for (CompletableFuture<String> f : futures) f.join();
        }
      }, () -> {
        for (int batch = 0; batch < roundTrips / IN_FLIGHT; batch++) {
          futures.clear();
          for (int i = 0; i < IN_FLIGHT; i++) {
            final CompletableFuture<String> bare = new CompletableFuture<>();
            toOtherThread.add(bare);
            futures.add(bare);
          }
          for (CompletableFuture<String> f : futures) f.join();
        }
      });
      print("host request round trip (per request, " + IN_FLIGHT + " in flight)",
          times[0] / 1e3 / roundTrips, times[1] / 1e3 / roundTrips, "us", "");
    } finally {
      toOtherThread.add(stop);
      other.join();
    }
  }
}
