// A long life of one renderer process: thousands of navigations with the back-forward
// cache, restores, evictions and reloads, each page with answered and unanswered requests
// both ways, texts, binaries and replaced handlers. What the bridge holds must not grow per
// cycle: after a warm-up and a collection, the native objects behind V8 values, functions,
// objects and strings, the context objects and V8 contexts of the process, and V8's heap
// are measured; after the cycles and a collection they are measured again. RSS is judged
// over the last third of the cycles only, with a looser bound: the allocator and V8 keep
// freed memory and grow their pools in steps during the first thousands of cycles.
//
//   MORV_RENDERER_ADDON=<morv_renderer.node> node --expose-gc bridge_soak.mjs [--cycles N] [--seconds S]
//
// The run is bounded: it stops after N cycles (default 4500) or S seconds (default 90),
// whichever comes first, and judges growth per cycle done.
import process from 'node:process';
import { collectAllGarbage, loadRenderer } from '../../../cef_standin/js/renderer.mjs';

const Renderer = loadRenderer();

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at >= 0 ? Number(process.argv[at + 1]) : fallback;
};
const kCycles = option('--cycles', 4500);
const kSeconds = option('--seconds', 90);
const kWarmUp = 300;
// What growth per cycle is tolerated: none of the counted objects (a few may be in flight
// at either measurement), under 1 KiB of V8 heap (a kept page costs about 150 KiB), under
// 16 KiB of RSS.
const kCountSlack = 3;
const kHeapPerCycle = 1024;
const kRssPerCycle = 16 * 1024;

const kBinary = 0;
const kText = 1;
const kRequest = 2;
const kReply = 3;

function zelBytes(kind, id, channel, payload) {
  const channelBytes = Buffer.from(channel, 'latin1');
  const payloadBytes = Buffer.from(payload, 'utf8');
  const out = Buffer.alloc(12 + channelBytes.length + payloadBytes.length);
  out.writeUInt8(1, 0);
  out.writeUInt8(kind, 1);
  out.writeUInt32LE(id >>> 0, 2);
  out.writeUInt16LE(channelBytes.length, 6);
  out.writeUInt32LE(payloadBytes.length, 8);
  channelBytes.copy(out, 12);
  payloadBytes.copy(out, 12 + channelBytes.length);
  return new Uint8Array(out.buffer, out.byteOffset, out.length);
}

// Each document runs this: handlers (some replaced), requests the host answers and one it
// never answers, and a goodbye from "pagehide" as the page enters the cache.
const kPageScript = `
  globalThis.count = 0;
  zelBridge.onText("t", (s) => { count += s.length; });
  for (let i = 0; i < 3; ++i) zelBridge.onText("t", (s) => { count += s.length + i; });
  zelBridge.onBinary("b", (buffer) => { count += buffer.byteLength; });
  zelBridge.onRequest("sync", (s) => "re " + s);
  zelBridge.onRequest("async", (s) => Promise.resolve().then(() => "later " + s));
  zelBridge.onRequest("async", (s) => Promise.resolve("replaced " + s));
  zelBridge.onRequest("never", () => new Promise(() => {}));
  zelBridge.request("ask", "answered").then((v) => zelBridge.sendText("got", v));
  zelBridge.request("ask", "never answered");
  globalThis.onpagehide = () => zelBridge.sendText("bye", "hidden " + count);
  0`;

let nextHostId = 2;

// The host's side with one page: what it sent is read, one page request answered, and
// texts, a binary and three requests sent (one the page never answers).
function talkTo(renderer, frame) {
  for (const sent of renderer.takeSent()) {
    if (!sent.bytes) continue;
    const view = Buffer.from(sent.bytes);
    const channelLength = view.readUInt16LE(6);
    const channel = view.subarray(12, 12 + channelLength).toString('latin1');
    const text = view.subarray(12 + channelLength).toString('utf8');
    if (view.readUInt8(1) === kRequest && text === 'answered') {
      renderer.zel(frame, zelBytes(kReply, view.readUInt32LE(2), channel, 'here'));
    }
  }
  renderer.zel(frame, zelBytes(kText, 0, 't', 'hello'));
  renderer.zel(frame, zelBytes(kBinary, 0, 'b', 'bytes'));
  for (const channel of ['sync', 'async', 'never']) {
    renderer.zel(frame, zelBytes(kRequest, nextHostId, channel, 'q'));
    nextHostId = (nextHostId + 2) >>> 0;
  }
  renderer.takeSent();
}

function load(renderer, frame) {
  const context = renderer.createContext(frame);
  renderer.eval(context, kPageScript);
  talkTo(renderer, frame);
  return context;
}

// One cycle: the page navigates (it goes into the cache, a new page of the same site is
// loaded and talks), comes back (the new page is cached), the new page is evicted, and the
// page reloads.
function cycle(renderer, page, index) {
  const next = renderer.navigateMainFrame(page.frame, `https://app.example/page-${index % 7}`);
  load(renderer, next);
  renderer.restoreFrame(page.frame);
  talkTo(renderer, page.frame);
  renderer.evictFrame(next);
  renderer.releaseContext(page.context);
  page.context = load(renderer, page.frame);
  renderer.takeLog();  // what CEF logged of dropped messages
}

function measure(renderer) {
  const native = Renderer.liveNativeData();
  const contexts = renderer.liveContexts();
  const memory = process.memoryUsage();
  return {
    functions: native.functions,
    objects: native.objects,
    values: native.values,
    stringUnits: native.stringUnits,
    contexts: contexts.contexts,
    v8Contexts: contexts.v8Contexts,
    heapUsed: memory.heapUsed,
    rss: memory.rss,
  };
}

const renderer = new Renderer();
const browser = renderer.createBrowser({ zel_allowlist: ['https://app.example'] });
const page = { frame: renderer.createFrame(browser, { main: true, url: 'https://app.example/' }) };
page.context = load(renderer, page.frame);

for (let i = 0; i < kWarmUp; ++i) cycle(renderer, page, i);
await collectAllGarbage(() => measure(renderer));
const start = measure(renderer);

const began = process.hrtime.bigint();
const deadline = began + BigInt(kSeconds) * 1000000000n;
const blockTimes = [];
let cycles = 0;
let mid = null;
let cyclesAtMid = 0;
let blockBegan = began;
while (cycles < kCycles && process.hrtime.bigint() < deadline) {
  cycle(renderer, page, cycles);
  ++cycles;
  if (cycles % 100 === 0) {
    const now = process.hrtime.bigint();
    blockTimes.push(Number(now - blockBegan) / 1e6);
    if (!mid && (cycles >= (kCycles * 2) / 3 || now - began > 2n * (deadline - now))) {
      await collectAllGarbage(() => measure(renderer));
      mid = measure(renderer);
      cyclesAtMid = cycles;
    }
    blockBegan = process.hrtime.bigint();
  }
}
await collectAllGarbage(() => measure(renderer));
const end = measure(renderer);
renderer.dispose();
const failures = [];
console.log(`bridge soak: ${cycles} cycles (${cycles * 2} navigations, ${cycles} reloads, ` +
  `${cycles} evictions) after ${kWarmUp} to warm up`);
for (const key of ['functions', 'objects', 'values', 'stringUnits', 'contexts', 'v8Contexts']) {
  const grown = end[key] - start[key];
  console.log(`  ${key}: ${start[key]} -> ${end[key]}`);
  if (grown > kCountSlack) failures.push(`${key} grew by ${grown} in ${cycles} cycles`);
}
const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`;
const judged = [
  ['heapUsed', start, end, cycles, kHeapPerCycle],
  ['rss, last third', mid ?? start, end, cycles - cyclesAtMid, kRssPerCycle],
];
for (const [name, from, to, over, limit] of judged) {
  const key = name.split(',')[0];
  const perCycle = over ? (to[key] - from[key]) / over : 0;
  console.log(`  ${name}: ${mib(from[key])} -> ${mib(to[key])} ` +
    `(${perCycle.toFixed(0)} bytes per cycle, limit ${limit})`);
  if (perCycle > limit) failures.push(`${name} grew by ${perCycle.toFixed(0)} bytes per cycle`);
}
console.log(`  rss from the start: ${mib(start.rss)} -> ${mib(end.rss)}`);
if (blockTimes.length >= 2) {
  // Shown, not judged: a timed test would fail on a busy machine.
  const first = blockTimes[0];
  const last = blockTimes[blockTimes.length - 1];
  console.log(`  time per 100 cycles: first ${first.toFixed(0)} ms, last ${last.toFixed(0)} ms ` +
    `(ratio ${(last / first).toFixed(2)})`);
}
if (cycles < 1000) failures.push(`only ${cycles} cycles in ${kSeconds} s: too few to judge growth`);
for (const failure of failures) console.log(`FAILED: ${failure}`);
process.exit(failures.length ? 1 : 0);
