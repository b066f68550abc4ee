// The page's `zelBridge`: its six functions, their argument and channel checks with the
// exact exception texts, request ids, and what the page may and may not do to the object.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { answers, kError, kReply, kRequest, hostSends, pageLog, sentZel, withPage, bridgedPage } from './bridge_helpers.mjs';

const LENGTH = 'Uncaught Error: ZelBridge: channel must be 1-255 ASCII printable chars';
const PRINTABLE = 'Uncaught Error: ZelBridge: channel must be ASCII printable (0x20-0x7E)';
const usage = (text) => `Uncaught Error: ${text}`;

// What a call throws in the page, or null when it returns.
function thrown(renderer, context, source) {
  try {
    renderer.eval(context, source);
    return null;
  } catch (error) {
    return error.message;
  }
}

test('argument checks come first and throw each function\'s usage text', () => {
  const cases = [
    ['sendBinary with one argument', 'zelBridge.sendBinary("c")', 'ZelBridge.sendBinary(channel, arrayBuffer)'],
    ['sendBinary with a string', 'zelBridge.sendBinary("c", "x")', 'ZelBridge.sendBinary(channel, arrayBuffer)'],
    ['sendBinary with a Uint8Array', 'zelBridge.sendBinary("c", new Uint8Array(2))', 'ZelBridge.sendBinary(channel, arrayBuffer)'],
    ['sendBinary with a number channel', 'zelBridge.sendBinary(1, new ArrayBuffer(1))', 'ZelBridge.sendBinary(channel, arrayBuffer)'],
    ['sendText with no arguments', 'zelBridge.sendText()', 'ZelBridge.sendText(channel, string)'],
    ['sendText with a number text', 'zelBridge.sendText("c", 5)', 'ZelBridge.sendText(channel, string)'],
    ['sendText with a String object', 'zelBridge.sendText("c", new String("x"))', 'ZelBridge.sendText(channel, string)'],
    ['request with one argument', 'zelBridge.request("c")', 'ZelBridge.request(channel, string)'],
    ['request with a number channel', 'zelBridge.request(7, "x")', 'ZelBridge.request(channel, string)'],
    ['onText with null', 'zelBridge.onText("c", null)', 'ZelBridge.on*(channel, handler)'],
    ['onBinary with a string', 'zelBridge.onBinary("c", "f")', 'ZelBridge.on*(channel, handler)'],
    ['onRequest with one argument', 'zelBridge.onRequest("c")', 'ZelBridge.on*(channel, handler)'],
    // The usage check runs before the channel check.
    ['bad channel and bad second argument', 'zelBridge.sendText("", 5)', 'ZelBridge.sendText(channel, string)'],
  ];
  withPage({}, ({ renderer, context }) => {
    for (const [name, source, text] of cases) {
      assert.equal(thrown(renderer, context, source), usage(text), name);
    }
    assert.deepEqual(sentZel(renderer), []);
  });
});

test('channel checks: 1 to 255 bytes first, then printable ASCII', () => {
  const cases = [
    ['empty', '""', LENGTH],
    ['255 printable characters', '"a".repeat(255)', null],
    ['256 printable characters', '"a".repeat(256)', LENGTH],
    ['space and tilde', '" ~"', null],
    ['a tab', '"a\\tb"', PRINTABLE],
    ['DEL', '"a\\x7f"', PRINTABLE],
    ['a non-ASCII letter', '"caf\\u00e9"', PRINTABLE],
    // 200 two-byte characters are 400 UTF-8 bytes: the length rule speaks first.
    ['200 non-ASCII letters', '"\\u00e9".repeat(200)', LENGTH],
    ['128 two-byte letters (256 bytes)', '"\\u00e9".repeat(128)', LENGTH],
  ];
  withPage({}, ({ renderer, context }) => {
    for (const [name, channel, text] of cases) {
      for (const call of [`zelBridge.sendText(${channel}, "x")`, `zelBridge.onText(${channel}, () => 0)`,
        `zelBridge.request(${channel}, "x")`, `zelBridge.sendBinary(${channel}, new ArrayBuffer(0))`]) {
        assert.equal(thrown(renderer, context, call), text, `${name}: ${call}`);
      }
    }
  });
});

test('a failed call sends nothing and changes no table', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, 'zelBridge.onText("c", (t) => note("first", t))');
    assert.ok(thrown(renderer, context, 'zelBridge.onText("c", null)'));
    assert.ok(thrown(renderer, context, 'zelBridge.request("", "x")'));
    assert.deepEqual(sentZel(renderer), []);
    hostSends(renderer, frame, 1, 0, 'c', 'hello');
    assert.deepEqual(pageLog(renderer, context), [['first', 'hello']]);
  });
});

test('sending: kinds, ids, channel and payload bytes', () => {
  withPage({}, ({ renderer, context }) => {
    renderer.eval(context, `
      zelBridge.sendText("t", "h\\u00e9llo \\u{1F600}");
      zelBridge.sendBinary("b", new Uint8Array([0, 255, 7]).buffer);
      zelBridge.sendBinary("e", new ArrayBuffer(0));
      zelBridge.sendText("x", "");
      0`);
    const sent = sentZel(renderer);
    assert.deepEqual(sent.map((m) => [m.kind, m.id, m.channel]), [[1, 0, 't'], [0, 0, 'b'], [0, 0, 'e'], [1, 0, 'x']]);
    assert.equal(sent[0].text, 'h\u00e9llo \u{1F600}');
    assert.deepEqual([...sent[1].payload], [0, 255, 7]);
    assert.equal(sent[2].size, 13);
    // One channel byte and the empty text: 13 bytes.
    assert.equal(sent[3].size, 13);
    assert.equal(sent[3].payloadLength, 0);
  });
});

test('a lone surrogate in a text is sent as U+FFFD', () => {
  withPage({}, ({ renderer, context }) => {
    renderer.eval(context, 'zelBridge.sendText("t", "a\\ud800b")');
    assert.deepEqual([...sentZel(renderer)[0].payload], [0x61, 0xef, 0xbf, 0xbd, 0x62]);
  });
});

test('request returns a promise; ids are odd from 1; the reply with its id and channel settles it', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, `
      for (const q of ["a", "b", "c"]) {
        const p = zelBridge.request("db", q);
        note(p instanceof Promise);
        p.then((v) => note("ok", q, v), (e) => note("err", q, e.message));
      }
      0`);
    const sent = sentZel(renderer);
    assert.deepEqual(sent.map((m) => [m.kind, m.id, m.text]), [[kRequest, 1, 'a'], [kRequest, 3, 'b'], [kRequest, 5, 'c']]);
    hostSends(renderer, frame, kReply, 3, 'db', 'B!');
    hostSends(renderer, frame, 4, 1, 'db', 'no A');
    hostSends(renderer, frame, kReply, 3, 'db', 'again');  // a second answer does nothing
    hostSends(renderer, frame, kReply, 99, 'db', 'nobody');
    // An answer on another channel than its request's settles nothing (an answer meant for
    // another document whose ids started afresh); the request still waits for its own.
    hostSends(renderer, frame, kReply, 5, 'elsewhere', 'not for c');
    hostSends(renderer, frame, kError, 5, 'DB', 'not for c');
    hostSends(renderer, frame, kReply, 5, 'db', '');
    assert.deepEqual(pageLog(renderer, context), [
      [true], [true], [true], ['ok', 'b', 'B!'], ['err', 'a', 'no A'], ['ok', 'c', '']]);
    assert.deepEqual(answers(renderer), []);
  });
});

test('request ids go on across installations of one process (ids are never reused)', () => {
  const { renderer, frame, context } = bridgedPage({});
  try {
    renderer.eval(context, 'zelBridge.request("db", "old"); zelBridge.request("db", "old"); 0');
    assert.deepEqual(sentZel(renderer).map((m) => m.id), [1, 3]);
    renderer.releaseContext(context);
    const reloaded = renderer.createContext(frame);
    renderer.eval(reloaded, 'globalThis.log = []; zelBridge.request("db", "new").then((v) => log.push(v)); 0');
    const [request] = sentZel(renderer);
    assert.equal(request.id, 5);
    // The host's late answer to the old page's request 1 reaches nobody.
    hostSends(renderer, frame, kReply, 1, 'db', 'for the old page');
    assert.deepEqual(JSON.parse(renderer.eval(reloaded, 'JSON.stringify(log)')), []);
    hostSends(renderer, frame, kReply, 5, 'db', 'mine');
    assert.deepEqual(JSON.parse(renderer.eval(reloaded, 'JSON.stringify(log)')), ['mine']);
  } finally {
    renderer.dispose();
  }
});

test('request ids are separate per renderer process', () => {
  const a = bridgedPage({});
  const b = bridgedPage({});
  try {
    a.renderer.eval(a.context, 'zelBridge.request("c", "x"); 0');
    b.renderer.eval(b.context, 'zelBridge.request("c", "x"); 0');
    assert.equal(sentZel(a.renderer)[0].id, 1);
    assert.equal(sentZel(b.renderer)[0].id, 1);
  } finally {
    a.renderer.dispose();
    b.renderer.dispose();
  }
});

test('failures of request: no promise, no shared memory; ids used and not', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.failNext('promise');
    assert.equal(thrown(renderer, context, 'zelBridge.request("db", "x")'),
      'Uncaught Error: ZelBridge: failed to create Promise');
    assert.deepEqual(sentZel(renderer), []);
    // No id was used: the next request is 1.
    renderer.eval(context, 'zelBridge.request("db", "a"); 0');
    assert.equal(sentZel(renderer)[0].id, 1);

    renderer.failNext('shm');
    assert.equal(thrown(renderer, context, 'zelBridge.request("db", "b").then((v) => note("settled", v))'),
      'Uncaught Error: ZelBridge: failed to create SHM builder');
    assert.deepEqual(sentZel(renderer), []);
    // Request 3 was dropped again: an answer to it settles nothing; the next id is 5.
    hostSends(renderer, frame, kReply, 3, 'db', 'late');
    renderer.eval(context, 'zelBridge.request("db", "c").then((v) => note("settled", v)); 0');
    assert.equal(sentZel(renderer)[0].id, 5);
    hostSends(renderer, frame, kReply, 5, 'db', 'five');
    assert.deepEqual(pageLog(renderer, context), [['settled', 'five']]);
  });
});

test('sendText and sendBinary without shared memory throw and send nothing', () => {
  withPage({}, ({ renderer, context }) => {
    for (const call of ['zelBridge.sendText("c", "x")', 'zelBridge.sendBinary("c", new ArrayBuffer(4))']) {
      renderer.failNext('shm');
      assert.equal(thrown(renderer, context, call), 'Uncaught Error: ZelBridge: failed to create SHM builder', call);
    }
    assert.deepEqual(sentZel(renderer), []);
  });
});

test('the size limit: 2^28 bytes in total are sent, one more is refused before memory is asked', () => {
  withPage({}, ({ renderer, context, frame }) => {
    const limit = 268435456;
    // Channel "c": 12 + 1 + payload.
    renderer.eval(context, `globalThis.big = new ArrayBuffer(${limit - 13}); 0`);
    assert.equal(thrown(renderer, context, 'zelBridge.sendBinary("c", big)'), null);
    assert.deepEqual(renderer.sentSizes(), [{ name: 'ZEL', size: limit }]);
    // A two-byte channel makes the same buffer one byte too large. An armed shared-memory
    // fault stays armed: the limit is tested first.
    renderer.failNext('shm');
    assert.equal(thrown(renderer, context, 'zelBridge.sendBinary("cc", big)'), 'Uncaught Error: ZelBridge: message too large');
    renderer.eval(context, 'globalThis.big = null; 0');
    assert.equal(thrown(renderer, context, 'zelBridge.sendText("c", "x")'), 'Uncaught Error: ZelBridge: failed to create SHM builder');
    // A request too large leaves no pending entry and uses its id.
    // Three UTF-8 bytes per character: one byte past the limit with the least memory.
    renderer.eval(context, `globalThis.huge = "\\u4e00".repeat(${Math.ceil((limit - 12) / 3)}); 0`);
    assert.equal(thrown(renderer, context, 'zelBridge.request("c", huge).then(() => note("settled"))'),
      'Uncaught Error: ZelBridge: message too large');
    renderer.eval(context, 'globalThis.huge = null; zelBridge.request("c", "small"); 0');
    assert.deepEqual(sentZel(renderer).map((m) => m.id), [3]);
    hostSends(renderer, frame, kReply, 1, 'c', 'x');
    assert.deepEqual(pageLog(renderer, context), []);
  });
});

test('onText: one function per channel and kind; a new registration replaces the old', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, `
      const shared = (t) => note("shared", t);
      zelBridge.onText("c", (t) => note("first", t));
      zelBridge.onText("c", (t) => note("second", t));
      zelBridge.onText("d", shared);
      zelBridge.onText("e", shared);
      zelBridge.onBinary("c", (b) => note("binary", b.byteLength));
      0`);
    hostSends(renderer, frame, 1, 0, 'c', 'x');
    hostSends(renderer, frame, 1, 0, 'd', 'y');
    hostSends(renderer, frame, 1, 0, 'e', 'z');
    hostSends(renderer, frame, 0, 0, 'c', new Uint8Array(3));
    assert.deepEqual(pageLog(renderer, context), [['second', 'x'], ['shared', 'y'], ['shared', 'z'], ['binary', 3]]);
  });
});

test('zelBridge and its functions are read-only, enumerable and deletable', () => {
  withPage({}, ({ renderer, context }) => {
    assert.equal(renderer.eval(context, 'Object.keys(zelBridge).join()'),
      'sendBinary,sendText,request,onBinary,onText,onRequest');
    const d = JSON.parse(renderer.eval(context, 'JSON.stringify(Object.getOwnPropertyDescriptor(globalThis, "zelBridge"))'));
    assert.deepEqual([d.writable, d.enumerable, d.configurable], [false, true, true]);
    assert.equal(renderer.eval(context, 'zelBridge.sendText = 1; zelBridge = 2; typeof zelBridge.sendText'), 'function');
    assert.equal(thrown(renderer, context, '"use strict"; zelBridge.request = null;'),
      "Uncaught TypeError: Cannot assign to read only property 'request' of object '#<Object>'");
    assert.equal(renderer.eval(context, 'delete zelBridge.onText'), true);
    assert.equal(renderer.eval(context, 'typeof zelBridge.onText'), 'undefined');
    assert.equal(renderer.eval(context, 'delete globalThis.zelBridge; typeof zelBridge'), 'undefined');
  });
});

test('a page keeps working with functions it copied before deleting zelBridge', () => {
  withPage({}, ({ renderer, context }) => {
    renderer.eval(context, 'const send = zelBridge.sendText; delete globalThis.zelBridge; send("c", "still"); 0');
    assert.deepEqual(sentZel(renderer).map((m) => m.text), ['still']);
  });
});
