// The renderer's end of a Java host's conversation: runs a page in a renderer process of the
// CEF runtime (morv_child's real ChildApp on Node's V8) and relays "ZEL" messages between it
// and the host over stdin and stdout, as CEF would carry them between the processes.
//
//   MORV_RENDERER_ADDON=<morv_renderer.node> node page_relay.mjs
//
// Frames both ways: u32 little-endian length of what follows, a type byte, the body.
//   host -> relay  'Z'  u32 frame id, then one "ZEL" message's bytes, delivered to that frame
//                  'C'  a command in UTF-8: its name on the first line, one argument a line
//   relay -> host  'Z'  u32 browser id, u32 frame id, u16 URL length, the frame's URL (UTF-8),
//                       then the bytes of a "ZEL" message the renderer sent
//                  'G'  u32 browser id, u32 frame id: the page's context was released (the
//                       reload or navigation a browser process learns of from CEF)
//                  'M'  u32 browser id, u32 frame id, u32 frame id: the browser's main frame
//                       changed from the first frame to the second, as CEF's
//                       OnMainFrameChanged reports a page entering the back-forward cache or
//                       coming back from it
//                  'R'  the result of a command: "ok" or "error", a line break, then a text
// Frames are handled one at a time, in order; what a frame made the renderer send goes out
// before the next frame is read, and a command's 'R' comes after everything it caused.
//
// Commands:
//   config <entry>...   the allowlist sent as "ZEL_CONFIG" to every frame opened afterwards
//   open <url>          a browser with a main frame at the URL and its context; answers
//                       "bridged" or "refused", a space, the browser id and the frame id. The
//                       first bridged page becomes the relay's page.
//   load <file>         runs the file's script in the page (again after every reload)
//   eval <source>       runs the source in the page; answers the value (strings as they are,
//                       anything else as JSON)
//   seturl <url>        the page frame's URL from now on (as a committed navigation sets it)
//   reload              releases the page's context ('G'), creates a new one and runs the
//                       loaded script in it if it got the bridge; answers "bridged" or "refused"
//   forge <hex>         sends the bytes to the host as if the renderer had sent them
//   navigate <url>      a same-site navigation with the back-forward cache: the page goes
//                       into the cache ('M' from it to the new page's main frame) and a new
//                       page of the browser, at the URL, runs the loaded script if it got the
//                       bridge; answers "bridged" or "refused", a space and the new page's
//                       frame id
//   restore <frame id>  the cached page of that main frame becomes the browser's page again
//                       ('M' from the current one, which goes into the cache, to it); what it
//                       sent while cached goes out after that; answers its frame id
//   quit                disposes of the renderer and ends
import fs from 'node:fs';
import { loadRenderer } from '../../../cef_standin/js/renderer.mjs';

const Renderer = loadRenderer();
const renderer = new Renderer({});
let allowlist = null;
let page = null;  // { browserId, frameId, contextId, url, script }
const cached = new Map();  // frame id -> a page in the back-forward cache

function frame(type, body) {
  const out = Buffer.alloc(5 + body.length);
  out.writeUInt32LE(1 + body.length, 0);
  out.writeUInt8(type.charCodeAt(0), 4);
  body.copy(out, 5);
  // Blocking writes in order; the host reads on a thread of its own, so they always drain.
  for (let at = 0; at < out.length;) {
    try {
      at += fs.writeSync(1, out, at);
    } catch (error) {
      if (error.code !== 'EAGAIN') throw error;
    }
  }
}

function ids(browserId, ...frameIds) {
  const body = Buffer.alloc(4 + 4 * frameIds.length);
  body.writeUInt32LE(browserId, 0);
  frameIds.forEach((frameId, i) => body.writeUInt32LE(frameId, 4 + 4 * i));
  return body;
}

function toHost(frameId, bytes) {
  const url = Buffer.from(page && page.frameId === frameId ? page.url : '', 'utf8');
  const head = Buffer.alloc(10);
  head.writeUInt32LE(page ? page.browserId : 0, 0);
  head.writeUInt32LE(frameId, 4);
  head.writeUInt16LE(url.length, 8);
  frame('Z', Buffer.concat([head, url, Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength)]));
}

// What the renderer sent since the last look; only "ZEL" messages concern the host here.
function flush() {
  for (const m of renderer.takeSent()) {
    if (m.name === 'ZEL' && m.bytes) toHost(m.frameId, m.bytes);
  }
}

function shown(value) {
  return typeof value === 'string' ? value : JSON.stringify(value) ?? 'undefined';
}

function bridged(contextId) {
  return renderer.eval(contextId, "typeof zelBridge === 'object' && zelBridge !== null");
}

const commands = {
  config(...entries) {
    allowlist = entries;
    return `${entries.length} entries`;
  },
  open(url) {
    const browserId = renderer.createBrowser({});
    const frameId = renderer.createFrame(browserId, { main: true, url });
    if (allowlist) renderer.message(frameId, 'ZEL_CONFIG', allowlist);
    const contextId = renderer.createContext(frameId);
    const admitted = bridged(contextId);
    if (admitted && !page) page = { browserId, frameId, contextId, url, script: null };
    return `${admitted ? 'bridged' : 'refused'} ${browserId} ${frameId}`;
  },
  load(file) {
    page.script = fs.readFileSync(file, 'utf8');
    return shown(renderer.eval(page.contextId, page.script));
  },
  eval(...lines) {
    return shown(renderer.eval(page.contextId, lines.join('\n')));
  },
  seturl(url) {
    renderer.setUrl(page.frameId, url);
    page.url = url;
    return url;
  },
  reload() {
    renderer.releaseContext(page.contextId);
    frame('G', ids(page.browserId, page.frameId));
    page.contextId = renderer.createContext(page.frameId);
    const admitted = bridged(page.contextId);
    if (admitted && page.script) renderer.eval(page.contextId, page.script);
    return admitted ? 'bridged' : 'refused';
  },
  navigate(url) {
    const left = page;
    const frameId = renderer.navigateMainFrame(left.frameId, url);
    frame('M', ids(left.browserId, left.frameId, frameId));
    const contextId = renderer.createContext(frameId);
    cached.set(left.frameId, left);
    page = { browserId: left.browserId, frameId, contextId, url, script: left.script };
    const admitted = bridged(contextId);
    if (admitted && page.script) renderer.eval(contextId, page.script);
    return `${admitted ? 'bridged' : 'refused'} ${frameId}`;
  },
  restore(frameId) {
    const back = cached.get(Number(frameId));
    if (!back) throw new Error(`no cached page with frame ${frameId}`);
    frame('M', ids(page.browserId, page.frameId, back.frameId));
    renderer.restoreFrame(back.frameId);
    cached.delete(back.frameId);
    cached.set(page.frameId, page);
    page = back;
    return `${page.frameId}`;
  },
  forge(hex) {
    toHost(page.frameId, Buffer.from(hex.replace(/\s+/g, ''), 'hex'));
    return 'sent';
  },
};

function handle(type, body) {
  if (type === 'Z') {
    try {
      renderer.zel(body.readUInt32LE(0), new Uint8Array(body.subarray(4)));
    } catch (error) {
      // A frame that does not exist: CEF would not deliver it either.
      process.stderr.write(`page_relay: ${error.message}\n`);
    }
    flush();
    return;
  }
  const [name, ...args] = body.toString('utf8').split('\n');
  if (name === 'quit') {
    renderer.dispose();
    frame('R', Buffer.from('ok\nbye', 'utf8'));
    process.exit(0);
  }
  let result;
  try {
    if (!Object.hasOwn(commands, name)) throw new Error(`unknown command ${name}`);
    if (name !== 'config' && name !== 'open' && !page) throw new Error('no bridged page yet');
    result = `ok\n${commands[name](...args)}`;
  } catch (error) {
    result = `error\n${error.message}`;
  }
  flush();
  frame('R', Buffer.from(result, 'utf8'));
}

let pending = Buffer.alloc(0);
process.stdin.on('data', (chunk) => {
  pending = pending.length ? Buffer.concat([pending, chunk]) : chunk;
  while (pending.length >= 4) {
    const length = pending.readUInt32LE(0);
    if (pending.length < 4 + length) break;
    const type = String.fromCharCode(pending[4]);
    const body = pending.subarray(5, 4 + length);
    pending = pending.subarray(4 + length);
    handle(type, body);
  }
});
// The host went away without "quit": end as a renderer process does.
process.stdin.on('end', () => {
  renderer.dispose();
  process.exit(0);
});
