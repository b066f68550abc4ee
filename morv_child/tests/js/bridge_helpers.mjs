// Scenes for the page bridge tests: a bridged page, the host's side of "ZEL" messages
// (built and read here byte by byte, independently of the renderer's codec), and the
// page's own log.
import { collectGarbage } from '../../../cef_standin/js/renderer.mjs';
import { Renderer } from './renderer.mjs';

export { Renderer, collectGarbage };

export const kBinary = 0;
export const kText = 1;
export const kRequest = 2;
export const kReply = 3;
export const kError = 4;

const bytesOf = (value) => {
  if (value === undefined) return new Uint8Array(0);
  if (typeof value === 'string') return new Uint8Array(Buffer.from(value, 'utf8'));
  return new Uint8Array(value);
};

// One "ZEL" message as the host builds it: the 12-byte little-endian header, the channel,
// the payload. `channel` and `payload` are strings (UTF-8) or byte arrays.
export function zelBytes(kind, requestId, channel, payload) {
  const channelBytes = bytesOf(channel);
  const payloadBytes = bytesOf(payload);
  const out = new Uint8Array(12 + channelBytes.length + payloadBytes.length);
  const view = new DataView(out.buffer);
  view.setUint8(0, 1);
  view.setUint8(1, kind);
  view.setUint32(2, requestId >>> 0, true);
  view.setUint16(6, channelBytes.length, true);
  view.setUint32(8, payloadBytes.length, true);
  out.set(channelBytes, 12);
  out.set(payloadBytes, 12 + channelBytes.length);
  return out;
}

// A message the renderer sent, read back field by field.
export function readZel(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const channelLength = view.getUint16(6, true);
  const payload = Buffer.from(bytes.subarray(12 + channelLength));
  return {
    version: view.getUint8(0),
    kind: view.getUint8(1),
    id: view.getUint32(2, true),
    channel: Buffer.from(bytes.subarray(12, 12 + channelLength)).toString('latin1'),
    payloadLength: view.getUint32(8, true),
    text: payload.toString('utf8'),
    payload,
    size: bytes.length,
  };
}

// Everything sent to the browser process since the last call, as "ZEL" messages read back.
export function sentZel(renderer) {
  return renderer.takeSent().map((m) => {
    if (m.name !== 'ZEL' || !m.bytes) throw new Error(`unexpected message ${m.name}`);
    return readZel(m.bytes);
  });
}

// The answers among them, short: [kind, id, channel, text].
export const answers = (renderer) =>
  sentZel(renderer).map((m) => [m.kind, m.id, m.channel, m.text]);

// The same with the frame each left through: [frame id, kind, id, channel, text].
export const sentBy = (renderer) => renderer.takeSent().map((m) => {
  const z = readZel(m.bytes);
  return [m.frameId, z.kind, z.id, z.channel, z.text];
});

// A renderer with one browser whose main frame shows `url`, and the frame's context.
// Pages get a `log` array and `note(...)` to record what they saw.
export function bridgedPage({ url = 'https://app.example/', allow } = {}) {
  const renderer = new Renderer();
  const browser = renderer.createBrowser(undefined);
  const frame = renderer.createFrame(browser, { main: true, url });
  if (allow) renderer.message(frame, 'ZEL_CONFIG', allow);
  const context = renderer.createContext(frame);
  preparePage(renderer, context);
  return { renderer, browser, frame, context };
}

export function preparePage(renderer, context) {
  renderer.eval(context, 'globalThis.log = []; globalThis.note = (...a) => { log.push(a); }; 0');
}

// The page's log, copied out.
export const pageLog = (renderer, context) =>
  JSON.parse(renderer.eval(context, 'JSON.stringify(log)'));

export const hasBridge = (renderer, context) =>
  renderer.eval(context, "typeof zelBridge === 'object' && zelBridge !== null");

// The host's side: deliver a "ZEL" message to a frame.
export const hostSends = (renderer, frame, kind, id, channel, payload) =>
  renderer.zel(frame, zelBytes(kind, id, channel, payload));

// Runs `fn` with a fresh renderer process and disposes of it afterwards, after a garbage
// collection: what its pages made and dropped is collected before their contexts are
// released.
export function withRenderer(fn) {
  const renderer = new Renderer();
  try {
    return fn(renderer);
  } finally {
    collectGarbage();
    renderer.dispose();
  }
}

// The same with a fresh bridged page (bridgedPage).
export function withPage(options, fn) {
  const page = bridgedPage(options);
  try {
    return fn(page);
  } finally {
    collectGarbage();
    page.renderer.dispose();
  }
}
