// Texts through the page API, byte for byte: the UTF-8 the page's texts become on the wire
// (sendText, request, a handler's direct reply, a thrown error's message), and the
// strings that the host's UTF-8 bytes, well formed or not, become in the page, on an idle
// channel and on a queued one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { hostSends, kError, kReply, kRequest, kText, pageLog, sentZel, withPage } from './bridge_helpers.mjs';

const FFFD = [0xef, 0xbf, 0xbd];

// [name, the page's text as JS source, the UTF-8 bytes expected]
const outbound = [
  ['empty', '""', []],
  ['ASCII', '"plain text"', [...Buffer.from('plain text')]],
  ['2-byte', '"\\u00e9\\u07ff"', [0xc3, 0xa9, 0xdf, 0xbf]],
  ['3-byte', '"\\u20ac\\uffff"', [0xe2, 0x82, 0xac, 0xef, 0xbf, 0xbf]],
  ['4-byte', '"\\u{1F600}\\u{10FFFF}"', [0xf0, 0x9f, 0x98, 0x80, 0xf4, 0x8f, 0xbf, 0xbf]],
  ['lone high at start', '"\\ud83dab"', [...FFFD, 0x61, 0x62]],
  ['lone high in the middle', '"a\\ud83db"', [0x61, ...FFFD, 0x62]],
  ['lone high at end', '"ab\\ud83d"', [0x61, 0x62, ...FFFD]],
  ['lone low at start', '"\\ude00a"', [...FFFD, 0x61]],
  ['lone low in the middle', '"a\\ude00b"', [0x61, ...FFFD, 0x62]],
  ['lone low at end', '"a\\ude00"', [0x61, ...FFFD]],
  ['low then high', '"\\ude00\\ud83d"', [...FFFD, ...FFFD]],
  ['two highs then a low', '"\\ud83d\\ud83d\\ude00"', [...FFFD, 0xf0, 0x9f, 0x98, 0x80]],
  ['long ASCII with one non-ASCII unit inside', '"abcdefghij\\u00ffklmnopq"',
    [...Buffer.from('abcdefghij'), 0xc3, 0xbf, ...Buffer.from('klmnopq')]],
];

test('the page\'s texts go out as CEF\'s UTF-8, unpaired surrogates as U+FFFD', () => {
  for (const [name, source, bytes] of outbound) {
    withPage({}, ({ renderer, context, frame }) => {
      renderer.eval(context, `
        zelBridge.sendText("t", ${source});
        zelBridge.request("q", ${source});
        zelBridge.onRequest("r", () => ${source});
        zelBridge.onRequest("e", () => { throw ${source}; });
        0`);
      hostSends(renderer, frame, kRequest, 8, 'r', '');
      hostSends(renderer, frame, kRequest, 9, 'e', '');
      const sent = sentZel(renderer);
      assert.deepEqual(sent.map((m) => [m.kind, m.channel]),
        [[kText, 't'], [kRequest, 'q'], [kReply, 'r'], [kError, 'e']], name);
      for (const m of sent.slice(0, 3)) {
        assert.deepEqual([...m.payload], bytes, `${name}: kind ${m.kind}`);
        assert.equal(m.payloadLength, bytes.length, name);
        assert.equal(m.size, 12 + m.channel.length + bytes.length, name);
      }
      // A thrown string's message is "Uncaught " and the string.
      assert.deepEqual([...sent[3].payload], [...Buffer.from('Uncaught '), ...bytes], `${name}: thrown`);
    });
  }
});

// [name, the host's UTF-8 bytes, the UTF-16 units the page must get]
const units = (text) => [...text].flatMap((c) => {
  const code = c.codePointAt(0);
  return code < 0x10000 ? [code] : [0xd800 + ((code - 0x10000) >> 10), 0xdc00 + ((code - 0x10000) & 0x3ff)];
});
const inbound = [
  ['empty', [], []],
  ['ASCII', [...Buffer.from('host text')], units('host text')],
  ['2-, 3- and 4-byte', [0xc3, 0xa9, 0xe2, 0x82, 0xac, 0xf0, 0x9f, 0x98, 0x80], units('\u00e9\u20ac\u{1F600}')],
  ['a byte that starts nothing', [0x61, 0xff, 0x62], [0x61, 0xfffd, 0x62]],
  ['a lone trail byte', [0x80], [0xfffd]],
  ['a 3-byte character cut at the end', [0x61, 0xe2, 0x82], [0x61, 0xfffd]],
  ['a 4-byte character cut at the end', [0xf0, 0x9f, 0x98], [0xfffd]],
  ['a 3-byte character cut in the middle', [0xe2, 0x82, 0x61], [0xfffd, 0x61]],
  ['an overlong 2-byte form', [0xc0, 0xaf], [0xfffd, 0xfffd]],
  ['an overlong 3-byte form', [0xe0, 0x80, 0xaf], [0xfffd, 0xfffd, 0xfffd]],
  ['an encoded surrogate', [0xed, 0xa0, 0x80], [0xfffd, 0xfffd, 0xfffd]],
  ['above U+10FFFF', [0xf4, 0x90, 0x80, 0x80], [0xfffd, 0xfffd, 0xfffd, 0xfffd]],
  ['a NUL inside', [0x61, 0x00, 0x62], [0x61, 0x00, 0x62]],
];

test('the host\'s UTF-8 arrives as CEF decodes it, ill-formed parts as U+FFFD', () => {
  for (const [name, bytes, expected] of inbound) {
    withPage({}, ({ renderer, context, frame }) => {
      renderer.eval(context, `
        globalThis.codes = (t) => t.split("").map((c) => c.charCodeAt(0));
        zelBridge.onText("t", (t) => note("text", codes(t)));
        zelBridge.request("q", "").then((v) => note("reply", codes(v)));
        zelBridge.request("q", "").catch((e) => note("error", codes(e.message)));
        zelBridge.onRequest("r", (t) => { note("request", codes(t)); return ""; });
        // A request that waits keeps channel "w" busy, so its text is queued.
        globalThis.release = null;
        zelBridge.onRequest("w", () => new Promise((resolve) => { release = resolve; }));
        zelBridge.onText("w", (t) => note("queued", codes(t)));
        0`);
      const payload = new Uint8Array(bytes);
      hostSends(renderer, frame, kText, 0, 't', payload);
      hostSends(renderer, frame, kReply, 1, 'q', payload);
      hostSends(renderer, frame, kError, 3, 'q', payload);
      hostSends(renderer, frame, kRequest, 5, 'r', payload);
      hostSends(renderer, frame, kRequest, 6, 'w', '');
      hostSends(renderer, frame, kText, 0, 'w', payload);
      renderer.eval(context, 'release(""); 0');
      assert.deepEqual(pageLog(renderer, context), [
        ['text', expected], ['reply', expected], ['error', expected], ['request', expected],
        ['queued', expected]], name);
      // Node's own decoder agrees.
      assert.deepEqual(units(Buffer.from(payload).toString('utf8')), expected, name);
    });
  }
});
