package org.quellyn.zelbridge;

import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;

/**
 * A "ZEL" message that passed the arrival checks ({@link ZelWire#decode}): its fields, the
 * channel name copied out (at most 255 bytes), and the payload as a view into the region,
 * not copied. The view lives as long as the region it reads: take the payload's text or
 * bytes before the process message is released.
 */
public final class InboundMessage {
  private final BridgeKind kind;
  private final int requestId;
  private final ByteBuffer region;
  private final byte[] channel;
  private final int payloadOffset;
  private final int payloadLength;

  InboundMessage(BridgeKind kind, int requestId, ByteBuffer region, int channelLength,
      int payloadLength) {
    this.kind = kind;
    this.requestId = requestId;
    this.region = region;
    this.channel = new byte[channelLength];
    region.get(ZelWire.HEADER_SIZE, channel, 0, channelLength);
    this.payloadOffset = ZelWire.HEADER_SIZE + channelLength;
    this.payloadLength = payloadLength;
  }

  /**
   * The message's kind.
   *
   * @return the kind from the header
   */
  public BridgeKind kind() {
    return kind;
  }

  /**
   * The request id, an unsigned 32-bit value in an int ({@link Integer#toUnsignedString}
   * shows it). Page requests carry odd ids; the renderer sends 0 with binary and text but
   * the value is not checked.
   *
   * @return the id from the header
   */
  public int requestId() {
    return requestId;
  }

  /**
   * The channel name, one char per byte (U+0000 to U+00FF). Pages use printable ASCII only,
   * where this is the name itself; other bytes are not refused (the renderer does not
   * refuse them either) and stay distinguishable, and an answer echoes them byte for byte.
   *
   * @return the name, one char per byte
   */
  public String channel() {
    return new String(channel, StandardCharsets.ISO_8859_1);
  }

  /**
   * The channel's bytes.
   *
   * @return a copy, 0 to 255 bytes
   */
  public byte[] channelBytes() {
    return channel.clone();
  }

  byte[] channelBytesShared() {
    return channel;
  }

  /**
   * The payload's length.
   *
   * @return bytes
   */
  public int payloadLength() {
    return payloadLength;
  }

  /**
   * The whole message's size: the region's.
   *
   * @return 12 + channel length + payload length, in bytes
   */
  public int size() {
    return payloadOffset + payloadLength;
  }

  /**
   * The payload as a read-only view into the region, from position 0 to its length; each
   * call gives a new view. Valid only while the region is.
   *
   * @return a read-only view of the payload's bytes
   */
  public ByteBuffer payload() {
    return region.slice(payloadOffset, payloadLength).asReadOnlyBuffer();
  }

  /**
   * The payload read as UTF-8 (kinds 1 to 4), each ill-formed part as U+FFFD.
   *
   * @return the text, copied out of the region
   */
  public String payloadText() {
    return Utf8.decode(region, payloadOffset, payloadLength);
  }

  /**
   * The payload's bytes.
   *
   * @return a copy
   */
  public byte[] payloadBytes() {
    final byte[] out = new byte[payloadLength];
    region.get(payloadOffset, out, 0, payloadLength);
    return out;
  }

  @Override
  public String toString() {
    return kind + " id " + Integer.toUnsignedString(requestId) + " channel "
        + LogText.quoted(channel(), ZelWire.MAX_CHANNEL_LENGTH) + ", " + payloadLength
        + " payload bytes";
  }
}
