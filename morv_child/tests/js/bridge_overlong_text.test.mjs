// A host text longer than V8's longest string (2^29 - 24 UTF-16 units) passes the arrival
// check, but asking V8 for it would end the whole renderer. Each road a host text takes
// into the page is tried with a real one: 2^29 + 16 bytes of ASCII, about 0.5 GiB, held a
// few times over (the host's bytes, the region, a queued copy), one road after the other.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { answers, hostSends, kError, kReply, kRequest, kText, pageLog, withPage, zelBytes } from './bridge_helpers.mjs';

const kOverLong = 2 ** 29 + 16;

// The host's bytes of one "ZEL" message with an over-long ASCII payload, made once; each
// message rewrites the header and the one-byte channel in place.
let bytes;
function overLongMessage(kind, id, channel) {
  assert.equal(channel.length, 1);
  bytes ??= new Uint8Array(12 + 1 + kOverLong).fill(0x61);
  const header = zelBytes(kind, id, channel, undefined);
  bytes.set(header);
  new DataView(bytes.buffer).setUint32(8, kOverLong, true);
  return bytes;
}

test('an over-long host text is dropped, refused or turned into a short error, and the renderer lives on', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, `
      zelBridge.onText("t", (s) => note("text", s.length));
      zelBridge.onRequest("r", (s) => { note("request", s.length); return "ok"; });
      zelBridge.request("r", "first").then((v) => note("resolved", v.length), (e) => note("rejected", e.message));
      zelBridge.request("e", "second").then((v) => note("resolved", v.length), (e) => note("rejected", e.message));
      0`);
    assert.deepEqual(answers(renderer).map(([kind, id]) => [kind, id]), [[kRequest, 1], [kRequest, 3]]);

    // A text message: dropped, like one for a channel without a handler.
    renderer.zel(frame, overLongMessage(kText, 0, 't'));
    // A host request: answered with an error, without calling the page.
    renderer.zel(frame, overLongMessage(kRequest, 40, 'r'));
    assert.deepEqual(answers(renderer), [[kError, 40, 'r', 'REQUEST_TOO_LONG']]);
    // A reply and an error to the page's requests: each rejects with a short error.
    renderer.zel(frame, overLongMessage(kReply, 1, 'r'));
    renderer.zel(frame, overLongMessage(kError, 3, 'e'));

    // Every channel moved on.
    hostSends(renderer, frame, kText, 0, 't', 'short');
    hostSends(renderer, frame, kRequest, 41, 'r', 'short');
    assert.deepEqual(answers(renderer), [[kReply, 41, 'r', 'ok']]);
    assert.deepEqual(pageLog(renderer, context), [
      ['rejected', 'ZelBridge: answer too long'],
      ['rejected', 'ZelBridge: answer too long'],
      ['text', 5],
      ['request', 5],
    ]);
  });
});
