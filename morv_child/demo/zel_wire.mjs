// The host's side of the page bridge's wire format: one "ZEL" process message in shared
// memory holds a 12-byte little-endian header, the channel name and the payload.
//
//   offset 0  u8   version, always 1
//   offset 1  u8   kind: 0 binary, 1 text, 2 request, 3 reply, 4 error
//   offset 2  u32  request id (kinds 2 to 4; 0 for binary and text from the renderer)
//   offset 6  u16  channel length, at most 255
//   offset 8  u32  payload length
//   offset 12      channel bytes, then payload bytes; nothing else
export const KIND = Object.freeze({ binary: 0, text: 1, request: 2, reply: 3, error: 4 });
export const KIND_NAME = ['binary', 'text', 'request', 'reply', 'error'];
export const HEADER_SIZE = 12;

const utf8 = new TextEncoder();
const fromUtf8 = new TextDecoder('utf-8');

export function encode(kind, requestId, channel, payload) {
  const channelBytes = utf8.encode(channel);
  const body = typeof payload === 'string' ? utf8.encode(payload) : new Uint8Array(payload ?? []);
  const bytes = new Uint8Array(HEADER_SIZE + channelBytes.length + body.length);
  const view = new DataView(bytes.buffer);
  view.setUint8(0, 1);
  view.setUint8(1, kind);
  view.setUint32(2, requestId >>> 0, true);
  view.setUint16(6, channelBytes.length, true);
  view.setUint32(8, body.length, true);
  bytes.set(channelBytes, HEADER_SIZE);
  bytes.set(body, HEADER_SIZE + channelBytes.length);
  return bytes;
}

// The same checks the renderer makes on arrival; null for a message it would drop.
export function decode(bytes) {
  if (bytes.length < HEADER_SIZE) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const version = view.getUint8(0);
  const kind = view.getUint8(1);
  const requestId = view.getUint32(2, true);
  const channelLength = view.getUint16(6, true);
  const payloadLength = view.getUint32(8, true);
  if (version !== 1 || kind > 4 || channelLength > 255) return null;
  if (HEADER_SIZE + channelLength + payloadLength !== bytes.length) return null;
  const channel = fromUtf8.decode(bytes.subarray(HEADER_SIZE, HEADER_SIZE + channelLength));
  const payload = bytes.subarray(HEADER_SIZE + channelLength);
  return { kind, requestId, channel, payload };
}

export const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join(' ');
export const payloadText = (payload) => fromUtf8.decode(payload);
