package org.quellyn.zelbridge;

import java.nio.BufferOverflowException;
import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.util.Objects;

/**
 * A "ZEL" message the host sends to a page, measured and checked but not yet written:
 * {@link #size()} is the exact size of the shared-memory region to ask for, and {@link
 * #writeTo} fills it, header, channel and payload, with no intermediate copy of the payload.
 * {@link #toByteArray()} gives the same bytes in a new array.
 *
 * <p>Every factory checks the channel (1 to 255 printable ASCII characters, as pages use
 * them) and the size limit ({@link ZelWire#MAX_MESSAGE_SIZE} bytes in total) and throws
 * before anything is built. Texts become standard UTF-8, an unpaired surrogate as U+FFFD,
 * exactly as the renderer encodes the page's texts.
 *
 * <p>A binary payload given as a {@link ByteBuffer} is not copied: its bytes are read when
 * the message is written, so they must not change until then.
 */
public final class OutboundMessage {
  private final BridgeKind kind;
  private final int requestId;
  private final byte[] channel;
  private final byte[] bytesPayload;
  private final ByteBuffer bufferPayload;
  private final String textPayload;
  private final int payloadLength;

  private OutboundMessage(BridgeKind kind, int requestId, byte[] channel, byte[] bytesPayload,
      ByteBuffer bufferPayload, String textPayload, long payloadLength) {
    final long size = (long) ZelWire.HEADER_SIZE + channel.length + payloadLength;
    if (size > ZelWire.MAX_MESSAGE_SIZE) throw new MessageTooLargeException(size);
    this.kind = kind;
    this.requestId = requestId;
    this.channel = channel;
    this.bytesPayload = bytesPayload;
    this.bufferPayload = bufferPayload;
    this.textPayload = textPayload;
    this.payloadLength = (int) payloadLength;
  }

  /**
   * Bytes for the channel's {@code onBinary} handler.
   *
   * @param channel 1 to 255 printable ASCII characters
   * @param bytes the payload; read when the message is written
   * @return the message
   * @throws IllegalArgumentException the channel is not a valid name
   * @throws MessageTooLargeException the message would exceed the size limit
   */
  public static OutboundMessage binary(String channel, byte[] bytes) {
    Objects.requireNonNull(bytes, "bytes");
    return new OutboundMessage(BridgeKind.BINARY, 0, ZelWire.checkedChannel(channel), bytes,
        null, null, bytes.length);
  }

  /**
   * The buffer's remaining bytes (position to limit) for the channel's {@code onBinary}
   * handler. The buffer's position is not changed; its bytes are read by {@link #writeTo}.
   *
   * @param channel 1 to 255 printable ASCII characters
   * @param bytes the payload
   * @return the message
   * @throws IllegalArgumentException the channel is not a valid name
   * @throws MessageTooLargeException the message would exceed the size limit
   */
  public static OutboundMessage binary(String channel, ByteBuffer bytes) {
    final ByteBuffer view = bytes.slice();
    return new OutboundMessage(BridgeKind.BINARY, 0, ZelWire.checkedChannel(channel), null,
        view, null, view.remaining());
  }

  /**
   * A text for the channel's {@code onText} handler.
   *
   * @param channel 1 to 255 printable ASCII characters
   * @param text the text, any string (sent as UTF-8)
   * @return the message
   * @throws IllegalArgumentException the channel is not a valid name
   * @throws MessageTooLargeException the message would exceed the size limit
   */
  public static OutboundMessage text(String channel, String text) {
    return withText(BridgeKind.TEXT, 0, ZelWire.checkedChannel(channel), text);
  }

  /**
   * A host request with an id of the caller's choice; the page's answer carries it back.
   * {@link ZelBridgeHost#request} chooses ids itself and tracks the answer.
   *
   * @param requestId the id, unsigned 32-bit in an int
   * @param channel 1 to 255 printable ASCII characters
   * @param text the request's text
   * @return the message
   * @throws IllegalArgumentException the channel is not a valid name
   * @throws MessageTooLargeException the message would exceed the size limit
   */
  public static OutboundMessage request(int requestId, String channel, String text) {
    return withText(BridgeKind.REQUEST, requestId, ZelWire.checkedChannel(channel), text);
  }

  /**
   * The successful answer to a page request: its id and channel, and the text its promise
   * resolves with. {@link PageRequest#reply} builds it for a received request.
   *
   * @param requestId the page request's id
   * @param channel the page request's channel
   * @param text the text the page's promise resolves with
   * @return the message
   * @throws IllegalArgumentException the channel is not a valid name
   * @throws MessageTooLargeException the message would exceed the size limit
   */
  public static OutboundMessage reply(int requestId, String channel, String text) {
    return withText(BridgeKind.REPLY, requestId, ZelWire.checkedChannel(channel), text);
  }

  /**
   * The failed answer to a page request: its promise is rejected with an Error whose message
   * is {@code text}.
   *
   * @param requestId the page request's id
   * @param channel the page request's channel
   * @param text the error text
   * @return the message
   * @throws IllegalArgumentException the channel is not a valid name
   * @throws MessageTooLargeException the message would exceed the size limit
   */
  public static OutboundMessage error(int requestId, String channel, String text) {
    return withText(BridgeKind.ERROR, requestId, ZelWire.checkedChannel(channel), text);
  }

  /** An answer on a channel as it arrived, byte for byte (at most 255 bytes, not checked). */
  static OutboundMessage answer(BridgeKind kind, int requestId, byte[] channel, String text) {
    return withText(kind, requestId, channel, text);
  }

  private static OutboundMessage withText(BridgeKind kind, int requestId, byte[] channel,
      String text) {
    Objects.requireNonNull(text, "text");
    return new OutboundMessage(kind, requestId, channel, null, null, text,
        Utf8.encodedLength(text));
  }

  /** The same message with another request id; the payload is shared, not measured again. */
  OutboundMessage withRequestId(int id) {
    return new OutboundMessage(kind, id, channel, bytesPayload, bufferPayload, textPayload,
        payloadLength);
  }

  /**
   * The message's kind.
   *
   * @return the kind written into the header
   */
  public BridgeKind kind() {
    return kind;
  }

  /**
   * The request id.
   *
   * @return an unsigned 32-bit value in an int; 0 for binary and text
   */
  public int requestId() {
    return requestId;
  }

  /**
   * The channel name.
   *
   * @return the name, one char per byte
   */
  public String channel() {
    return new String(channel, StandardCharsets.ISO_8859_1);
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
   * The exact size of the message, and of the region to ask for.
   *
   * @return 12 + channel length + payload length, in bytes
   */
  public int size() {
    return ZelWire.HEADER_SIZE + channel.length + payloadLength;
  }

  /**
   * Writes the whole message, {@link #size()} bytes, at the buffer's position and advances
   * the position by that much. Meant for the direct buffer over a new shared-memory region
   * of exactly {@link #size()} bytes.
   *
   * @param out the buffer to write into, from its position
   * @throws BufferOverflowException fewer than {@link #size()} bytes remain (nothing written)
   * @throws java.nio.ReadOnlyBufferException the buffer is read-only
   */
  public void writeTo(ByteBuffer out) {
    if (out.isReadOnly()) throw new java.nio.ReadOnlyBufferException();
    if (out.remaining() < size()) throw new BufferOverflowException();
    final int at = out.position();
    out.put(at, (byte) ZelWire.VERSION);
    out.put(at + 1, (byte) kind.code());
    putU32(out, at + 2, requestId);
    out.put(at + 6, (byte) channel.length);
    out.put(at + 7, (byte) (channel.length >>> 8));
    putU32(out, at + 8, payloadLength);
    out.put(at + ZelWire.HEADER_SIZE, channel);
    out.position(at + ZelWire.HEADER_SIZE + channel.length);
    if (bytesPayload != null) {
      out.put(bytesPayload);
    } else if (bufferPayload != null) {
      out.put(bufferPayload.duplicate());
    } else {
      Utf8.encode(textPayload, out);
    }
  }

  /**
   * The whole message in a new array.
   *
   * @return {@link #size()} bytes
   */
  public byte[] toByteArray() {
    final byte[] out = new byte[size()];
    writeTo(ByteBuffer.wrap(out));
    return out;
  }

  @Override
  public String toString() {
    return kind + " id " + Integer.toUnsignedString(requestId) + " channel \"" + channel()
        + "\", " + payloadLength + " payload bytes";
  }

  private static void putU32(ByteBuffer out, int at, int value) {
    out.put(at, (byte) value);
    out.put(at + 1, (byte) (value >>> 8));
    out.put(at + 2, (byte) (value >>> 16));
    out.put(at + 3, (byte) (value >>> 24));
  }
}
