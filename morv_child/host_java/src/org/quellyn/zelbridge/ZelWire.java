package org.quellyn.zelbridge;

import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;

/**
 * The "ZEL" wire format of the page bridge: one message per shared-memory region, a 12-byte
 * little-endian header, the channel name, then the payload; nothing else, no padding.
 *
 * <pre>
 *   offset 0   version          u8    always 1
 *   offset 1   kind             u8    {@link BridgeKind}, 0 to 4
 *   offset 2   request_id       u32   unaligned; 0 for binary and text from the renderer
 *   offset 6   channel_length   u16   at most 255
 *   offset 8   payload_length   u32
 *   offset 12  channel bytes, then payload bytes
 * </pre>
 *
 * <p>{@link #decode} makes the renderer's arrival checks on what a renderer sends;
 * {@link OutboundMessage} builds what the host sends.
 */
public final class ZelWire {
  /** The version byte of every message. */
  public static final int VERSION = 1;
  /** Bytes of the fixed header. */
  public static final int HEADER_SIZE = 12;
  /** Longest channel name, in bytes. */
  public static final int MAX_CHANNEL_LENGTH = 255;
  /**
   * Largest message the renderer sends, the largest this library builds, and the largest
   * region it accepts: 2^28 bytes.
   */
  public static final int MAX_MESSAGE_SIZE = 268_435_456;

  private ZelWire() {}

  /**
   * Checks an arriving message and gives a view of it; nothing of the payload is copied.
   * The region is the buffer's bytes from its position to its limit (the whole shared-memory
   * region of one process message); the buffer's position, limit and byte order are left as
   * they are. The view reads the buffer's memory: take what you keep ({@link
   * InboundMessage#payloadText()}, {@link InboundMessage#payloadBytes()}) before the region
   * is released.
   *
   * @param region the message's bytes; null is reported as {@link
   *     MalformedMessageException.Reason#NO_REGION}
   * @return the message's fields and a view of its payload
   * @throws MalformedMessageException the first arrival check that failed, in this order: at
   *     least 12 bytes, at most {@link #MAX_MESSAGE_SIZE} bytes (the host's own limit), version
   *     1, kind at most 4, channel length at most 255, and 12 + channel length + payload length
   *     equal to the region's size (the renderer's checks, in its order)
   */
  public static InboundMessage decode(ByteBuffer region) throws MalformedMessageException {
    if (region == null) {
      throw new MalformedMessageException(MalformedMessageException.Reason.NO_REGION,
          "no shared-memory region");
    }
    final ByteBuffer bytes = region.slice();
    final int size = bytes.remaining();
    if (size < HEADER_SIZE) {
      throw new MalformedMessageException(MalformedMessageException.Reason.SHORTER_THAN_HEADER,
          size + " bytes, shorter than the 12-byte header");
    }
    // No renderer sends more; a larger region would only be decoded into memory.
    if (size > MAX_MESSAGE_SIZE) {
      throw new MalformedMessageException(MalformedMessageException.Reason.LARGER_THAN_LIMIT,
          size + " bytes, more than the " + MAX_MESSAGE_SIZE + " a renderer sends");
    }
    final int version = bytes.get(0) & 0xFF;
    if (version != VERSION) {
      throw new MalformedMessageException(MalformedMessageException.Reason.UNKNOWN_VERSION,
          "version " + version + ", not 1");
    }
    final BridgeKind kind = BridgeKind.fromCode(bytes.get(1) & 0xFF);
    if (kind == null) {
      throw new MalformedMessageException(MalformedMessageException.Reason.UNKNOWN_KIND,
          "kind " + (bytes.get(1) & 0xFF) + ", above 4");
    }
    final int channelLength = getU16(bytes, 6);
    if (channelLength > MAX_CHANNEL_LENGTH) {
      throw new MalformedMessageException(MalformedMessageException.Reason.CHANNEL_TOO_LONG,
          "channel length " + channelLength + ", above 255");
    }
    // In 64 bits: a crafted payload length must not wrap the sum back to the region's size.
    final long payloadLength = getU32(bytes, 8);
    if (HEADER_SIZE + channelLength + payloadLength != size) {
      throw new MalformedMessageException(MalformedMessageException.Reason.SIZE_MISMATCH,
          "12 + channel length " + channelLength + " + payload length " + payloadLength
              + " is not the region's size " + size);
    }
    return new InboundMessage(kind, (int) getU32(bytes, 2), bytes, channelLength,
        (int) payloadLength);
  }

  /**
   * {@link #decode(ByteBuffer)} for bytes in an array.
   *
   * @param region the message's bytes; null counts as no region
   * @return the message's fields and a view of its payload
   * @throws MalformedMessageException the first arrival check that failed
   */
  public static InboundMessage decode(byte[] region) throws MalformedMessageException {
    return decode(region == null ? null : ByteBuffer.wrap(region));
  }

  /*
   * Null when {@code channel} is a valid channel name, else why not: 1 to 255 characters,
   * each printable ASCII (0x20 to 0x7E), as pages must use them too.
   */
  static String channelProblem(String channel) {
    if (channel.isEmpty() || channel.length() > MAX_CHANNEL_LENGTH) {
      return "channel must be 1-255 ASCII printable chars";
    }
    for (int i = 0; i < channel.length(); i++) {
      final char c = channel.charAt(i);
      if (c < 0x20 || c > 0x7E) return "channel must be ASCII printable (0x20-0x7E)";
    }
    return null;
  }

  /** The channel's bytes, after {@link #channelProblem} found nothing. */
  static byte[] checkedChannel(String channel) {
    final String problem = channelProblem(channel);
    if (problem != null) throw new IllegalArgumentException(problem + ": \"" + channel + "\"");
    return channel.getBytes(StandardCharsets.US_ASCII);
  }

  // Byte by byte: the fields are unaligned and little-endian whatever the buffer's order.
  static int getU16(ByteBuffer bytes, int at) {
    return (bytes.get(at) & 0xFF) | (bytes.get(at + 1) & 0xFF) << 8;
  }

  static long getU32(ByteBuffer bytes, int at) {
    return (bytes.get(at) & 0xFFL) | (bytes.get(at + 1) & 0xFFL) << 8
        | (bytes.get(at + 2) & 0xFFL) << 16 | (bytes.get(at + 3) & 0xFFL) << 24;
  }
}
