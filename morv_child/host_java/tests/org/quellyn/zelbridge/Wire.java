package org.quellyn.zelbridge;

import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.util.HexFormat;

/** Byte helpers for tests: headers with free fields, for regions no encoder would write. */
final class Wire {
  private Wire() {}

  static byte[] header(int version, int kind, int id, int channelLength, long payloadLength) {
    return new byte[] {
      (byte) version, (byte) kind,
      (byte) id, (byte) (id >>> 8), (byte) (id >>> 16), (byte) (id >>> 24),
      (byte) channelLength, (byte) (channelLength >>> 8),
      (byte) payloadLength, (byte) (payloadLength >>> 8), (byte) (payloadLength >>> 16),
      (byte) (payloadLength >>> 24),
    };
  }

  static byte[] concat(byte[]... parts) {
    final ByteArrayOutputStream out = new ByteArrayOutputStream();
    for (byte[] part : parts) out.writeBytes(part);
    return out.toByteArray();
  }

  static byte[] ascii(String text) {
    return text.getBytes(StandardCharsets.ISO_8859_1);
  }

  static byte[] hex(String text) {
    return HexFormat.of().parseHex(text.replace(" ", ""));
  }

  static byte[] message(BridgeKind kind, int id, String channel, String payload) {
    final byte[] body = Utf8.encode(payload);
    final byte[] channelBytes = ascii(channel);
    return concat(header(1, kind.code(), id, channelBytes.length, body.length), channelBytes, body);
  }
}
