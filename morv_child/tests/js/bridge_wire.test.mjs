// "ZEL" bytes in both directions through the real path: what pages send, what the
// renderer answers, and which arriving regions it accepts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { answers, kError, kRequest, pageLog, withPage, zelBytes } from './bridge_helpers.mjs';

const hex = (text) => Uint8Array.from(text.trim().split(/\s+/), (h) => parseInt(h, 16));
const sentBytes = (renderer) => renderer.takeSent().map((m) => [...m.bytes]);

test('the worked examples, byte for byte', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, 'zelBridge.sendText("chat", "hi"); 0');
    assert.deepEqual(sentBytes(renderer), [[...hex('01 01 00 00 00 00 04 00 02 00 00 00 63 68 61 74 68 69')]]);
    renderer.eval(context, 'zelBridge.request("db", "q"); 0');
    assert.deepEqual(sentBytes(renderer), [[...hex('01 02 01 00 00 00 02 00 01 00 00 00 64 62 71')]]);
    renderer.zel(frame, zelBytes(kRequest, 7, 'db', ''));
    const noHandler = [...hex('01 04 07 00 00 00 02 00 0d 00 00 00 64 62'), ...Buffer.from('NO_HANDLER:db')];
    assert.equal(noHandler.length, 27);
    assert.deepEqual(sentBytes(renderer), [noHandler]);
  });
});

// Each region is a host request on channel "q" unless it says otherwise: an accepted one
// is answered with NO_HANDLER, a dropped one with nothing.
test('arrival checks: what is dropped and what is accepted', () => {
  const request = (channel, payload = '') => zelBytes(kRequest, 9, channel, payload);
  const patched = (bytes, offset, values) => { const b = Uint8Array.from(bytes); b.set(values, offset); return b; };
  const channel256 = 'c'.repeat(256);
  const cases = [
    ['11 bytes', request('').subarray(0, 11), null],
    ['a 12-byte region: the empty channel', request(''), [kError, 9, '', 'NO_HANDLER:']],
    ['version 2', patched(request('q'), 0, [2]), null],
    ['version 0', patched(request('q'), 0, [0]), null],
    ['kind 5', patched(request('q'), 1, [5]), null],
    ['channel length 256, sizes adding up', zelBytes(kRequest, 9, channel256, ''), null],
    ['channel length 255', zelBytes(kRequest, 9, 'c'.repeat(255), ''), [kError, 9, 'c'.repeat(255), `NO_HANDLER:${'c'.repeat(255)}`]],
    ['one byte more than the lengths', Uint8Array.from([...request('q', 'x'), 0]), null],
    ['one byte less than the lengths', request('q', 'x').subarray(0, 13), null],
    // 12 + 255 + 0xFFFFFF0D wraps to 24 in 32 bits.
    ['a payload length that wraps the sum', Uint8Array.from([1, 2, 9, 0, 0, 0, 255, 0, 0x0d, 0xff, 0xff, 0xff, ...new Array(12).fill(0x61)]), null],
    ['a payload length of 2^32 - 1', patched(request('q', 'abc'), 8, [0xff, 0xff, 0xff, 0xff]), null],
    ['bytes outside printable ASCII in the channel', request(Uint8Array.from([1, 0x7f, 0x20])), [kError, 9, '\x01\x7f ', 'NO_HANDLER:\x01\x7f ']],
    ['a request id of 2^32 - 1', zelBytes(kRequest, 0xffffffff, 'q', ''), [kError, 0xffffffff, 'q', 'NO_HANDLER:q']],
  ];
  withPage({}, ({ renderer, frame }) => {
    for (const [name, bytes, answer] of cases) {
      assert.equal(renderer.zel(frame, bytes), true, name);
      assert.deepEqual(answers(renderer), answer ? [answer] : [], name);
    }
    // No region at all, and an argument list instead of shared memory: dropped, handled.
    assert.equal(renderer.zel(frame, null), true);
    assert.equal(renderer.message(frame, 'ZEL', [1, 2, 3]), true);
    assert.equal(renderer.zel(frame, new Uint8Array(0)), true);
    assert.deepEqual(answers(renderer), []);
  });
});

test('arriving text is read as UTF-8, binary is handed over as a copy of its bytes', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, `
      zelBridge.onText("t", (s) => note("text", s));
      zelBridge.onBinary("b", (buf) => { note("binary", [...new Uint8Array(buf)]); new Uint8Array(buf).fill(9); });
      0`);
    const cases = [
      [1, 't', 'h\u00e9llo \u{1F600}'],
      [1, 't', ''],
      [1, 't', Uint8Array.from([0x61, 0xff, 0x62])],  // ill-formed UTF-8 becomes U+FFFD
      [0, 'b', Uint8Array.from([0, 1, 254, 255])],
      [0, 'b', new Uint8Array(0)],
    ];
    const region = renderer.prepareZel(zelBytes(0, 0, 'b', Uint8Array.from([5, 6])));
    for (const [kind, channel, payload] of cases) renderer.zel(frame, zelBytes(kind, 0, channel, payload));
    // The same region twice: the page's writes into its copy do not reach the region.
    renderer.zelPrepared(frame, region);
    renderer.zelPrepared(frame, region);
    assert.deepEqual(pageLog(renderer, context), [
      ['text', 'h\u00e9llo \u{1F600}'], ['text', ''], ['text', 'a\ufffdb'],
      ['binary', [0, 1, 254, 255]], ['binary', []], ['binary', [5, 6]], ['binary', [5, 6]]]);
    assert.deepEqual(answers(renderer), []);
  });
});

test('text and binary for channels without a handler, and the request id of text, are ignored', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, 'zelBridge.onText("t", (s) => note(s)); 0');
    renderer.zel(frame, zelBytes(1, 0, 'other', 'x'));
    renderer.zel(frame, zelBytes(0, 0, 't', 'x'));  // binary: no onBinary on "t"
    renderer.zel(frame, zelBytes(1, 12345, 't', 'with an id'));
    assert.deepEqual(pageLog(renderer, context), [['with an id']]);
    assert.deepEqual(answers(renderer), []);
  });
});

test('without an ArrayBuffer the onBinary handler is not called', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, 'zelBridge.onBinary("b", (buf) => note(buf.byteLength)); 0');
    renderer.failNext('arraybuffer');
    renderer.zel(frame, zelBytes(0, 0, 'b', 'abc'));
    renderer.zel(frame, zelBytes(0, 0, 'b', 'de'));
    assert.deepEqual(pageLog(renderer, context), [[2]]);
  });
});
