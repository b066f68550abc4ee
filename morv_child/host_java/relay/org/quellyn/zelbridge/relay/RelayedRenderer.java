package org.quellyn.zelbridge.relay;

import java.io.DataInputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import org.quellyn.zelbridge.OutboundMessage;

/**
 * The Java end of page_relay.mjs: a renderer process of the CEF runtime, running a page, that
 * a Java host talks to as a browser process talks to its renderers. "ZEL" messages the page's
 * renderer sends arrive on one reader thread, in order, as CEF delivers process messages on
 * the browser's UI thread, each in a direct buffer as a shared-memory region would be; what
 * the host sends is written by a writer thread, so a handler that answers on the reader
 * thread never waits for the renderer.
 */
public final class RelayedRenderer implements AutoCloseable {
  /** A frame in the relayed renderer. */
  public record Frame(int browserId, int frameId) {}

  /** What the host's glue receives from the renderer. */
  public interface Listener {
    /** A "ZEL" message sent by {@code frame}, whose URL is {@code url} now. */
    void onZel(Frame frame, String url, ByteBuffer region);

    /** The frame's page went away (its context was released). */
    void onPageGone(Frame frame);

    /**
     * The browser's main frame changed from {@code left} to {@code current}: a page entered
     * the back-forward cache, or came back from it (CEF's OnMainFrameChanged).
     */
    void onMainFrameChanged(Frame left, Frame current);
  }

  private static final Duration COMMAND_LIMIT = Duration.ofSeconds(60);
  private static final byte[] STOP = new byte[0];

  private final Process node;
  private final Listener listener;
  private final BlockingQueue<String> results = new LinkedBlockingQueue<>();
  private final BlockingQueue<byte[]> outgoing = new LinkedBlockingQueue<>();
  private final Thread reader;
  private final Thread writer;
  private volatile Throwable readerFailure;

  private RelayedRenderer(Process node, Listener listener) {
    this.node = node;
    this.listener = listener;
    this.reader = new Thread(this::readFrames, "relay-reader");
    this.writer = new Thread(this::writeFrames, "relay-writer");
    reader.setDaemon(true);
    writer.setDaemon(true);
    reader.start();
    writer.start();
  }

  /**
   * Starts {@code node relay} with the environment of this process (MORV_RENDERER_ADDON names
   * the runtime's addon); its error output goes to ours.
   */
  public static RelayedRenderer start(String node, Path relay, Listener listener) throws IOException {
    final Process process = new ProcessBuilder(node, relay.toString())
        .redirectError(ProcessBuilder.Redirect.INHERIT)
        .start();
    return new RelayedRenderer(process, listener);
  }

  /** Runs a command of the relay and answers its result; throws when it reports an error. */
  public String command(String name, String... args) {
    final StringBuilder text = new StringBuilder(name);
    for (String arg : args) text.append('\n').append(arg);
    enqueue('C', text.toString().getBytes(StandardCharsets.UTF_8));
    final String result;
    try {
      result = results.poll(COMMAND_LIMIT.toMillis(), TimeUnit.MILLISECONDS);
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
      throw new IllegalStateException("interrupted while waiting for the relay", e);
    }
    if (result == null) {
      throw new IllegalStateException("the relay did not answer \"" + name + "\"", readerFailure);
    }
    final int newline = result.indexOf('\n');
    final String status = result.substring(0, newline);
    final String value = result.substring(newline + 1);
    if (!status.equals("ok")) throw new IllegalStateException("relay: " + name + ": " + value);
    return value;
  }

  /**
   * Sends a message the library built to a frame: written into a direct buffer of exactly its
   * size, as into a shared-memory region, then handed to the relay.
   */
  public void send(int frameId, OutboundMessage message) {
    final ByteBuffer region = ByteBuffer.allocateDirect(message.size());
    message.writeTo(region);
    region.flip();
    final byte[] bytes = new byte[region.remaining()];
    region.get(bytes);
    sendRaw(frameId, bytes);
  }

  /** Sends any bytes as a "ZEL" message to a frame, well-formed or not. */
  public void sendRaw(int frameId, byte[] bytes) {
    final byte[] body = new byte[4 + bytes.length];
    ByteBuffer.wrap(body).order(ByteOrder.LITTLE_ENDIAN).putInt(frameId).put(bytes);
    enqueue('Z', body);
  }

  private void enqueue(char type, byte[] body) {
    final byte[] frame = new byte[5 + body.length];
    ByteBuffer.wrap(frame).order(ByteOrder.LITTLE_ENDIAN).putInt(1 + body.length)
        .put((byte) type).put(body);
    outgoing.add(frame);
  }

  private void writeFrames() {
    final OutputStream out = node.getOutputStream();
    try {
      while (true) {
        final byte[] frame = outgoing.take();
        if (frame == STOP) break;
        out.write(frame);
        out.flush();
      }
      out.close();
    } catch (IOException | InterruptedException e) {
      // The relay ended; the reader reports it.
    }
  }

  private void readFrames() {
    try (DataInputStream in = new DataInputStream(node.getInputStream())) {
      while (true) {
        final int length = Integer.reverseBytes(in.readInt());
        final int type = in.readUnsignedByte();
        final byte[] body = new byte[length - 1];
        in.readFully(body);
        dispatch((char) type, body);
      }
    } catch (EOFException e) {
      // The relay ended.
    } catch (IOException | RuntimeException | Error e) {
      readerFailure = e;
      e.printStackTrace();
    }
  }

  private void dispatch(char type, byte[] body) {
    final ByteBuffer in = ByteBuffer.wrap(body).order(ByteOrder.LITTLE_ENDIAN);
    switch (type) {
      case 'Z': {
        final Frame frame = new Frame(in.getInt(), in.getInt());
        final byte[] url = new byte[Short.toUnsignedInt(in.getShort())];
        in.get(url);
        // A direct buffer as the region: the library reads it in place.
        final ByteBuffer region = ByteBuffer.allocateDirect(in.remaining());
        region.put(in).flip();
        listener.onZel(frame, new String(url, StandardCharsets.UTF_8), region);
        break;
      }
      case 'G':
        listener.onPageGone(new Frame(in.getInt(), in.getInt()));
        break;
      case 'M': {
        final int browserId = in.getInt();
        final Frame left = new Frame(browserId, in.getInt());
        listener.onMainFrameChanged(left, new Frame(browserId, in.getInt()));
        break;
      }
      case 'R':
        results.add(new String(body, StandardCharsets.UTF_8));
        break;
      default:
        throw new IllegalStateException("unknown frame type " + type);
    }
  }

  /** Ends the relay (it disposes of its renderer) and waits for it. */
  @Override
  public void close() {
    enqueue('C', "quit".getBytes(StandardCharsets.UTF_8));
    outgoing.add(STOP);
    try {
      if (!node.waitFor(30, TimeUnit.SECONDS)) {
        node.destroyForcibly();
        node.waitFor();
      }
      reader.join(TimeUnit.SECONDS.toMillis(10));
      writer.join(TimeUnit.SECONDS.toMillis(10));
    } catch (InterruptedException e) {
      node.destroyForcibly();
      Thread.currentThread().interrupt();
    }
  }

  /** The exit code of the relay once it ended. */
  public int exitCode() {
    return node.exitValue();
  }

  /** Splits "bridged 1 2" into its words. */
  public static List<String> words(String text) {
    return new ArrayList<>(List.of(text.split(" ")));
  }
}
