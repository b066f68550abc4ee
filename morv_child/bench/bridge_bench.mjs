// The page bridge's speed on real V8: the subprocess's own code (ChildApp, BridgeHandler,
// the wire codec) on the CEF runtime, driven through its addon. Each figure is printed as a
// ratio against its limit, measured in the same run: memcpy of the same bytes, V8's own
// UTF-8 conversions, a promise created and resolved from native code. memcpy goes into
// memory already touched: the runtime's allocations reuse the C heap's memory from one
// message to the next, so page faults are not part of either side.
//
//   node bridge_bench.mjs            full run (scripts/bench.sh builds and runs it)
//   node bridge_bench.mjs --short    a few iterations, so the test command keeps it working
//
// Environment: MORV_RENDERER_ADDON and MORV_BENCH_BASELINES name the two built .node files.
// Only the system's path is timed: page buffers and texts are made, and host regions built,
// before the timed calls.
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { loadRenderer, openPage } from '../../cef_standin/js/renderer.mjs';

const require = createRequire(import.meta.url);
const Renderer = loadRenderer();
const baselines = require(process.env.MORV_BENCH_BASELINES);

const MiB = 1 << 20;
const args = process.argv.slice(2);
const short = args.includes('--short');

// ---- the host's side: messages in the wire layout, built outside the timing ----------
const KIND = { binary: 0, text: 1, request: 2, reply: 3, error: 4 };

function wireMessage(kind, requestId, channel, payload) {
  const channelBytes = Buffer.from(channel, 'latin1');
  const bytes = new Uint8Array(12 + channelBytes.length + payload.length);
  const view = new DataView(bytes.buffer);
  view.setUint8(0, 1);
  view.setUint8(1, kind);
  view.setUint32(2, requestId, true);
  view.setUint16(6, channelBytes.length, true);
  view.setUint32(8, payload.length, true);
  bytes.set(channelBytes, 12);
  bytes.set(payload, 12 + channelBytes.length);
  return bytes;
}

// About 1 MiB of UTF-8 with many non-ASCII characters, flat in memory.
function mixedText(utf8Bytes) {
  const piece = 'Grüße aus Zürich – ünïcödé ✓ 日本語のテキスト 🚀 plain ascii words; ';
  const pieceBytes = Buffer.byteLength(piece);
  return piece.repeat(Math.ceil(utf8Bytes / pieceBytes)).split('').join('');
}

// ---- a bridged page ----------------------------------------------------------------
function bridgedPage() {
  const opened = openPage(Renderer);
  const contextId = opened.renderer.createContext(opened.frameId);
  if (opened.renderer.eval(contextId, 'typeof zelBridge') !== 'object') {
    throw new Error('the page did not get the bridge');
  }
  for (const name of ['copyTouched', 'utf8Length',
    'stringFromUtf8', 'resolvedPromise']) {
    opened.renderer.expose(contextId, name, baselines[name]);
  }
  return { ...opened, contextId };
}

// ---- timing ------------------------------------------------------------------------
// Median seconds of `samples` timed calls of `run`; `after` (untimed) cleans up each one.
function measure({ samples, warmup = 2, run, after = () => {} }) {
  for (let i = 0; i < warmup; ++i) { run(); after(); }
  const times = [];
  for (let i = 0; i < samples; ++i) {
    const start = process.hrtime.bigint();
    run();
    const end = process.hrtime.bigint();
    after();
    times.push(Number(end - start) / 1e9);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

function check(condition, what) {
  if (!condition) throw new Error(`benchmark check failed: ${what}`);
}

const rows = [];
function row(figure, systemSeconds, limitSeconds, limitName, target) {
  rows.push({ figure, systemSeconds, limitSeconds, limitName, target,
    ratio: limitSeconds / systemSeconds });
}

// ---- figures -----------------------------------------------------------------------
function sendBinary16(page, samples) {
  const { renderer, contextId } = page;
  const size = 16 * MiB;
  renderer.eval(contextId, `globalThis.buffer16 = new ArrayBuffer(${size});
    new Uint8Array(buffer16).fill(7); 0`);
  const expected = 12 + 'bin'.length + size;
  const system = measure({
    samples,
    run: () => renderer.eval(contextId, 'zelBridge.sendBinary("bin", buffer16)'),
    after: () => {
      const sent = renderer.sentSizes();
      check(sent.length === 1 && sent[0].name === 'ZEL' && sent[0].size === expected,
        'sendBinary sent one 16 MiB region');
    },
  });
  const limit = measure({
    samples, run: () => renderer.eval(contextId, 'copyTouched(buffer16)'),
  });
  renderer.eval(contextId, 'buffer16 = null; 0');
  row('sendBinary 16 MiB, page to host', system, limit, 'memcpy 16 MiB', '>= 0.8');
}

function onBinary16(page, samples) {
  const { renderer, contextId, frameId } = page;
  const size = 16 * MiB;
  renderer.eval(contextId, `globalThis.received = 0;
    zelBridge.onBinary("bin", (buffer) => { received += buffer.byteLength; }); 0`);
  const region = renderer.prepareZel(wireMessage(KIND.binary, 0, 'bin', new Uint8Array(size).fill(9)));
  renderer.eval(contextId, `globalThis.source16 = new ArrayBuffer(${size});
    new Uint8Array(source16).fill(9); 0`);
  const system = measure({ samples, run: () => renderer.zelPrepared(frameId, region) });
  check(renderer.eval(contextId, 'received') === size * (samples + 2), 'onBinary got every buffer');
  const limit = measure({
    samples, run: () => renderer.eval(contextId, 'copyTouched(source16)'),
  });
  renderer.eval(contextId, 'source16 = null; 0');
  row('16 MiB binary, host to onBinary (idle channel)', system, limit, 'memcpy 16 MiB', '>= 0.4');
}

function text1(page, samples) {
  const { renderer, contextId, frameId } = page;
  const text = mixedText(MiB);
  const utf8 = Buffer.from(text, 'utf8');
  // The page's own copy of the text, and the same bytes as the page's ArrayBuffer for the
  // limit of the other direction.
  renderer.expose(contextId, '__benchText', () => text);
  renderer.eval(contextId, 'globalThis.text1 = __benchText(); 0');
  const prepared = renderer.prepareZel(wireMessage(KIND.text, 0, 'txt', utf8));
  renderer.expose(contextId, '__benchUtf8', () => utf8.buffer.slice(utf8.byteOffset,
    utf8.byteOffset + utf8.length));
  renderer.eval(contextId, 'globalThis.utf8Bytes = __benchUtf8(); 0');

  const sendSystem = measure({
    samples,
    run: () => renderer.eval(contextId, 'zelBridge.sendText("txt", text1)'),
    after: () => {
      const sent = renderer.sentSizes();
      check(sent.length === 1 && sent[0].size === 12 + 3 + utf8.length, 'sendText sent the UTF-8 text');
    },
  });
  const sendLimit = measure({
    samples, run: () => renderer.eval(contextId, 'utf8Length(text1)'),
  });
  check(renderer.eval(contextId, 'utf8Length(text1)') === utf8.length, 'V8 converts the same text');

  renderer.eval(contextId, `globalThis.textsOk = 0;
    zelBridge.onText("txt", (t) => { if (t.length === text1.length) ++textsOk; }); 0`);
  const receiveSystem = measure({ samples, run: () => renderer.zelPrepared(frameId, prepared) });
  check(renderer.eval(contextId, 'textsOk') === samples + 2, 'onText got the whole text each time');
  const receiveLimit = measure({
    samples, run: () => renderer.eval(contextId, 'stringFromUtf8(utf8Bytes).length'),
  });
  row(`sendText ${(utf8.length / MiB).toFixed(2)} MiB UTF-8, page to host`, sendSystem, sendLimit,
    'V8 string to UTF-8', '');
  row('same text, host to onText', receiveSystem, receiveLimit, 'V8 UTF-8 to string', '');
}

function requestRoundTrip(page, rounds) {
  const { renderer, contextId, frameId } = page;
  // One request first, to learn where the process's id counter stands.
  renderer.takeSent();
  renderer.eval(contextId, 'zelBridge.request("db", "q"); 0');
  const first = Buffer.from(renderer.takeSent()[0].bytes ?? []);
  let nextId = first.length >= 6 ? first.readUInt32LE(2) + 2 : 0;
  const repeats = 5;
  check(nextId > 0, 'the first request was sent');

  // Every reply region is built before the timing; the page's "host" only delivers it.
  const regions = [];
  for (let i = 0; i < rounds * (repeats + 1); ++i) {
    regions.push(renderer.prepareZel(wireMessage(KIND.reply, nextId, 'db', Buffer.from('r'))));
    nextId = (nextId + 2) >>> 0;
  }
  let k = 0;
  renderer.expose(contextId, 'hostReplies', () => renderer.zelPrepared(frameId, regions[k++]));
  renderer.eval(contextId, `globalThis.settled = 0;
    globalThis.onReply = (v) => { if (v === 'r') ++settled; };
    globalThis.roundTrips = (n) => {
      for (let i = 0; i < n; ++i) { zelBridge.request('db', 'q').then(onReply); hostReplies(); }
    };
    globalThis.bare = (n) => {
      for (let i = 0; i < n; ++i) resolvedPromise('r').then(onReply);
    }; 0`);
  const system = measure({
    samples: repeats, warmup: 1,
    run: () => renderer.eval(contextId, `roundTrips(${rounds})`),
    after: () => renderer.sentSizes(),
  }) / rounds;
  check(renderer.eval(contextId, 'settled') === rounds * (repeats + 1), 'every request settled');
  const limit = measure({
    samples: repeats, warmup: 1, run: () => renderer.eval(contextId, `bare(${rounds})`),
  }) / rounds;
  row('request round trip (request, reply, settled)', system, limit,
    'native promise resolved', '');
}

// The peak memory that one 64 MiB message adds, in a process of its own so that nothing
// earlier sets the high-water mark. Linux: VmHWM after resetting it to the current RSS.
async function peakChild(direction) {
  const size = 64 * MiB;
  const page = bridgedPage();
  const { renderer, contextId, frameId } = page;
  let act;
  if (direction === 'send') {
    renderer.eval(contextId, `globalThis.big = new ArrayBuffer(${size}); new Uint8Array(big).fill(3); 0`);
    act = () => renderer.eval(contextId, 'zelBridge.sendBinary("bin", big)');
  } else if (direction === 'receive') {
    const region = renderer.prepareZel(wireMessage(KIND.binary, 0, 'bin', new Uint8Array(size).fill(3)));
    renderer.eval(contextId, 'zelBridge.onBinary("bin", (b) => { globalThis.kept = b.byteLength; }); 0');
    act = () => renderer.zelPrepared(frameId, region);
  } else if (direction === 'send-text') {
    renderer.expose(contextId, '__benchText', () => 'a'.repeat(size));
    renderer.eval(contextId, 'globalThis.big = __benchText(); big.charCodeAt(0); 0');
    act = () => renderer.eval(contextId, 'zelBridge.sendText("txt", big)');
  } else {
    const region = renderer.prepareZel(wireMessage(KIND.text, 0, 'txt', Buffer.alloc(size, 'a')));
    renderer.eval(contextId, 'zelBridge.onText("txt", (t) => { globalThis.kept = t.length; }); 0');
    act = () => renderer.zelPrepared(frameId, region);
  }
  // V8 frees dead ArrayBuffers' memory on a background thread: let it finish, then hand
  // the C heap's free memory back, so the figure starts from what is really in use.
  for (let i = 0; i < 3; ++i) {
    globalThis.gc();
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  baselines.trimHeap();
  const status = () => readFileSync('/proc/self/status', 'utf8');
  const kib = (name) => Number(status().match(new RegExp(`${name}:\\s+(\\d+)`))[1]);
  const before = kib('VmRSS');
  writeFileSync('/proc/self/clear_refs', '5');
  act();
  const peak = kib("VmHWM");
  process.stdout.write(JSON.stringify({ added: (peak - before) * 1024, size }));
}

function peakMemory() {
  const self = fileURLToPath(import.meta.url);
  const results = {};
  for (const direction of ['send', 'receive', 'send-text', 'receive-text']) {
    const child = spawnSync(process.execPath, ['--expose-gc', self, '--peak', direction],
      { env: process.env, encoding: 'utf8' });
    if (child.status !== 0) throw new Error(`peak ${direction}: ${child.stderr}`);
    results[direction] = JSON.parse(child.stdout);
  }
  return results;
}

// ---- main --------------------------------------------------------------------------
if (args[0] === '--peak') {
  await peakChild(args[1]);
} else {
  const page = bridgedPage();
  sendBinary16(page, short ? 3 : 30);
  onBinary16(page, short ? 3 : 30);
  text1(page, short ? 3 : 30);
  requestRoundTrip(page, short ? 200 : 20000);
  const peaks = peakMemory();

  const ms = (s) => (s >= 1e-3 ? `${(s * 1e3).toFixed(3)} ms` : `${(s * 1e6).toFixed(2)} us`);
  console.log(`bridge benchmark${short ? ' (short run: figures are rough)' : ''}`);
  console.log(`${'figure'.padEnd(48)} ${'system'.padStart(11)} ${'limit'.padStart(11)}  ${'ratio'.padStart(6)}  ${'target'.padEnd(7)} limit is`);
  for (const r of rows) {
    console.log(`${r.figure.padEnd(48)} ${ms(r.systemSeconds).padStart(11)} ${ms(r.limitSeconds).padStart(11)}  ${r.ratio.toFixed(2).padStart(6)}  ${r.target.padEnd(7)} ${r.limitName}`);
  }
  console.log('\npeak memory that one 64 MiB message adds, as a multiple of its size');
  const names = { send: 'sendBinary, page to host', receive: 'binary, host to onBinary',
    'send-text': 'sendText (ASCII), page to host', 'receive-text': 'text (ASCII), host to onText' };
  for (const [direction, { added, size }] of Object.entries(peaks)) {
    console.log(`${names[direction].padEnd(48)} ${(added / size).toFixed(2).padStart(6)} x`);
  }
  page.renderer.dispose();
}
