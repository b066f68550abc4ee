// The page bridge at work: a scripted host (the browser process's side) drives a renderer
// process running morv_child's ChildApp (on the CEF runtime over Node's V8) and holds a
// conversation with the page in page.js. Every "ZEL" message is printed as the host sees
// it: direction, kind, request id, channel, payload, and the wire bytes of short ones.
//
//   MORV_RENDERER_ADDON=build/linux/cef_standin/addon/morv_renderer.node node morv_child/demo/bridge_demo.mjs
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { KIND, KIND_NAME, decode, encode, hex, payloadText } from './zel_wire.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const addon = process.env.MORV_RENDERER_ADDON ?? process.argv[2];
if (!addon) {
  console.error('usage: MORV_RENDERER_ADDON=<path to morv_renderer.node> node bridge_demo.mjs');
  process.exit(2);
}
const { Renderer } = createRequire(import.meta.url)(path.resolve(addon));
const show = (text = '') => console.log(text);
const SHORT = 48;  // wire bytes are printed in full up to this length

function describe(direction, bytes) {
  const m = decode(bytes);
  if (!m) {
    show(`  ${direction}  (${bytes.length} bytes, not a valid bridge message)  wire ${hex(bytes)}`);
    return;
  }
  const payload = m.kind === KIND.binary ? `[${hex(m.payload)}]` : JSON.stringify(payloadText(m.payload));
  show(`  ${direction}  ${KIND_NAME[m.kind].padEnd(7)} id ${String(m.requestId).padEnd(2)} `
    + `channel ${m.channel.padEnd(7)} payload ${payload}`);
  if (bytes.length <= SHORT) show(`${' '.repeat(13)}wire (${bytes.length} bytes) ${hex(bytes)}`);
  else show(`${' '.repeat(13)}wire (${bytes.length} bytes) ${hex(bytes.subarray(0, 12))} | ...`);
}

const renderer = new Renderer({});
let pageFrame = null;
let pageContext = null;

// What the renderer sent to the browser process since the last look.
function received() {
  const messages = [];
  for (const m of renderer.takeSent()) {
    if (m.name === 'ZEL' && m.bytes) {
      describe('page -> host', m.bytes);
      messages.push(decode(m.bytes));
    }
  }
  return messages;
}

function pageSaw() {
  const lines = renderer.eval(pageContext, 'pageLog.splice(0, pageLog.length).join("\\n")');
  for (const line of lines ? lines.split('\n') : []) show(`    page: ${line}`);
}

function send(kind, requestId, channel, payload) {
  const bytes = encode(kind, requestId, channel, payload);
  describe('host -> page', bytes);
  renderer.zel(pageFrame, bytes);
}

// Shows the page's log, then what the page sent.
function settle() {
  pageSaw();
  return received();
}

// ---- 1. The allowlist ------------------------------------------------------------------
const allowlist = ['https://app.example.com'];
show('1. the allowlist: the host sends "ZEL_CONFIG" with ' + JSON.stringify(allowlist));
const tries = [
  'https://app.example.com.evil.example/',
  'https://app.example.com:x@evil.example/',
  'https://APP.example.com/',
  'https://app.example.com:8443/index.html',
];
let configured = false;
for (const url of tries) {
  const browser = renderer.createBrowser({});
  const frame = renderer.createFrame(browser, { main: true, url });
  if (!configured) {
    renderer.message(frame, 'ZEL_CONFIG', allowlist);
    configured = true;
  }
  const context = renderer.createContext(frame);
  const bridged = renderer.eval(context, 'typeof zelBridge') === 'object';
  show(`  ${url.padEnd(42)} ${bridged ? 'admitted: the page has zelBridge' : 'refused: no zelBridge'}`);
  if (bridged && !pageContext) {
    pageFrame = frame;
    pageContext = context;
  }
}
if (!pageContext) {
  show('the allowed page got no bridge: this build has no page bridge');
  renderer.dispose();
  process.exit(1);
}

// ---- 2. The page loads ----------------------------------------------------------------------
show('\n2. the admitted page runs page.js; it registers its handlers and asks the host who it is');
renderer.eval(pageContext, fs.readFileSync(path.join(here, 'page.js'), 'utf8'));
const [session] = settle();
show('   the host answers the page request with the same id and channel:');
send(KIND.reply, session.requestId, session.channel, 'alice');
settle();

// ---- 3. Text and binary both ways ---------------------------------------------------------------
show('\n3. text both ways');
send(KIND.text, 0, 'chat', 'hi page');
settle();
show('   binary both ways');
renderer.eval(pageContext, 'sendBytes()');
settle();
send(KIND.binary, 0, 'blob', new Uint8Array([0x00, 0x7f, 0xff]));
settle();

// ---- 4. A host request answered by the page's promise, while "ticks" keeps flowing ----------
show('\n4. a host request answered through the page\'s promise; "ticks" keeps flowing meanwhile');
show('   (the host picks the ids of its own requests, any 32-bit value; the page\'s are odd: 1, 3, 5, ...)');
send(KIND.request, 7, 'prefs', 'get theme');
settle();
show('   while request 7 waits, a text on "prefs" is held back; "ticks" is delivered at once:');
send(KIND.text, 0, 'prefs', 'queued behind request 7');
settle();
send(KIND.text, 0, 'ticks', 'tick 1');
show('   the tick settled the promise: the answer goes out, then the held text is delivered');
settle();

// ---- 5. Error answers --------------------------------------------------------------------------
show('\n5. error answers, both ways');
send(KIND.request, 8, 'prefs', 'get font');
settle();
send(KIND.text, 0, 'ticks', 'tick 2');
settle();
renderer.eval(pageContext, 'askHost("db", "SELECT * FROM secrets")');
const [dbRequest] = settle();
send(KIND.error, dbRequest.requestId, dbRequest.channel, 'ACCESS_DENIED');
settle();
send(KIND.request, 9, 'nobody', 'anyone there?');
show('   (no onRequest handler on "nobody": the renderer answers with an error itself)');
settle();

// ---- 6. A malformed message ---------------------------------------------------------------------
show('\n6. malformed messages are dropped silently');
const wrongVersion = encode(KIND.text, 0, 'chat', 'hi page');
wrongVersion[0] = 2;
const tooLong = new Uint8Array([...encode(KIND.text, 0, 'chat', 'hi page'), 0x00]);
for (const [what, bytes] of [['version 2', wrongVersion], ['one byte more than the lengths say', tooLong]]) {
  describe('host -> page', bytes);
  const handled = renderer.zel(pageFrame, bytes);
  const seen = renderer.eval(pageContext, 'pageLog.length');
  const answers = renderer.takeSent().length;
  show(`    ${what}: OnProcessMessageReceived -> ${handled} (handled), the page saw nothing `
    + `(${seen} log lines), nothing was sent back (${answers} messages)`);
}

renderer.dispose();
show('\nthe conversation is over; the renderer process is disposed');
