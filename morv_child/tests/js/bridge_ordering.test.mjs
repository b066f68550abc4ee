// Order of delivery per channel, promises that settle early, late or twice, and page code
// that calls the bridge, delivers more messages or resets the bridge during a delivery.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  answers, hostSends, kError, kReply, kRequest, kText, pageLog, preparePage, withPage, zelBytes,
} from './bridge_helpers.mjs';

test('a waiting host request holds its channel; other channels flow; held messages follow in order', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, `
      zelBridge.onRequest("a", (s) => { note("request", s);
        return s === "first" ? new Promise((r) => { globalThis.finishFirst = r; }) : "sync " + s; });
      zelBridge.onText("a", (s) => note("a text", s));
      zelBridge.onText("b", (s) => note("b text", s));
      zelBridge.onRequest("b", () => "b answer");
      zelBridge.request("a", "page asks").then((v) => note("page got", v));
      0`);
    assert.deepEqual(renderer.takeSent().length, 1);  // the page's request 1
    hostSends(renderer, frame, kRequest, 10, 'a', 'first');
    hostSends(renderer, frame, kText, 0, 'a', 'held text');
    hostSends(renderer, frame, kRequest, 11, 'a', 'second');
    hostSends(renderer, frame, kReply, 1, 'a', 'held answer');  // the host answers the page on "a"
    hostSends(renderer, frame, kText, 0, 'b', 'flows');
    hostSends(renderer, frame, kRequest, 12, 'b', '');
    assert.deepEqual(pageLog(renderer, context), [['request', 'first'], ['b text', 'flows']]);
    assert.deepEqual(answers(renderer), [[kReply, 12, 'b', 'b answer']]);
    renderer.eval(context, 'finishFirst("done"); 0');
    assert.deepEqual(answers(renderer), [[kReply, 10, 'a', 'done'], [kReply, 11, 'a', 'sync second']]);
    assert.deepEqual(pageLog(renderer, context).slice(2), [
      ['a text', 'held text'], ['request', 'second'], ['page got', 'held answer']]);
    // Drained: a text on "a" is delivered at once again.
    hostSends(renderer, frame, kText, 0, 'a', 'idle');
    assert.deepEqual(pageLog(renderer, context).slice(5), [['a text', 'idle']]);
  });
});

test('an already-resolved promise is answered once and its channel does not wait', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, `
      zelBridge.onRequest("r", (s) => Promise.resolve("at once " + s));
      zelBridge.onText("r", (s) => note(s));
      0`);
    // Queued behind a waiting request, so the drain goes on from inside the wiring.
    renderer.eval(context, 'zelBridge.onRequest("w", () => new Promise((r) => { globalThis.go = r; })); 0');
    hostSends(renderer, frame, kRequest, 1, 'r', 'x');
    hostSends(renderer, frame, kText, 0, 'r', 'after');
    hostSends(renderer, frame, kRequest, 2, 'r', 'y');
    hostSends(renderer, frame, kText, 0, 'r', 'last');
    assert.deepEqual(answers(renderer), [[kReply, 1, 'r', 'at once x'], [kReply, 2, 'r', 'at once y']]);
    assert.deepEqual(pageLog(renderer, context), [['after'], ['last']]);
  });
});

test('a settle function called twice answers once and removes nothing queued behind', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, `
      globalThis.settles = [];
      zelBridge.onRequest("r", () => {
        const p = new Promise(() => {});
        p.then = function (f) { settles.push(f); return Promise.prototype.then.call(this, f); };
        return p;
      });
      zelBridge.onText("r", (s) => note(s));
      0`);
    hostSends(renderer, frame, kRequest, 1, 'r', '');
    hostSends(renderer, frame, kRequest, 2, 'r', '');
    hostSends(renderer, frame, kText, 0, 'r', 'behind 2');
    renderer.eval(context, 'settles[0]("one"); 0');
    assert.deepEqual(answers(renderer), [[kReply, 1, 'r', 'one']]);
    // Request 2 waits at the head now; the first settle again must not touch it.
    renderer.eval(context, 'settles[0]("one again"); settles[0]("and again"); 0');
    assert.deepEqual(answers(renderer), []);
    assert.deepEqual(pageLog(renderer, context), []);
    renderer.eval(context, 'settles[1]("two"); settles[1]("two again"); 0');
    assert.deepEqual(answers(renderer), [[kReply, 2, 'r', 'two']]);
    assert.deepEqual(pageLog(renderer, context), [['behind 2']]);
  });
});

test('then and catch of one request share one answer', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, `
      zelBridge.onRequest("r", () => {
        const p = new Promise(() => {});
        p.then = function (f) {
          const chained = Promise.prototype.then.call(this, f);
          chained.catch = function (g) { globalThis.pair = [f, g]; return this; };
          return chained;
        };
        return p;
      });
      0`);
    hostSends(renderer, frame, kRequest, 1, 'r', '');
    renderer.eval(context, 'pair[1](new Error("caught")); pair[0]("then after catch"); 0');
    assert.deepEqual(answers(renderer), [[kError, 1, 'r', 'caught']]);
  });
});

test('a settle function kept from a failed wiring does nothing later', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, `
      globalThis.kept = [];
      zelBridge.onRequest("r", (s) => {
        if (s === "waits") return new Promise((r) => { globalThis.finish = r; });
        const p = Promise.resolve("never");
        p.then = function (f) { kept.push(f); return 5; };  // no object back: wiring fails
        return p;
      });
      0`);
    hostSends(renderer, frame, kRequest, 1, 'r', 'broken');
    assert.deepEqual(answers(renderer), [[kError, 1, 'r', 'PROMISE_WIRE_FAILED']]);
    hostSends(renderer, frame, kRequest, 2, 'r', 'waits');
    renderer.eval(context, 'kept[0]("late"); 0');
    assert.deepEqual(answers(renderer), []);
    renderer.eval(context, 'finish("done"); 0');
    assert.deepEqual(answers(renderer), [[kReply, 2, 'r', 'done']]);
  });
});

test('an already-resolved promise whose wiring then fails is answered once, with the wiring failure', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, `
      zelBridge.onRequest("r", () => {
        const p = Promise.resolve("resolved");
        // "then" is attached, "catch" is missing. Its reaction runs only at the bridge's
        // Exit, after the failure was answered, and then answers nothing.
        p.then = function (f) { const c = Promise.prototype.then.call(this, f); c.catch = undefined; return c; };
        return p;
      });
      zelBridge.onText("r", (s) => note(s));
      0`);
    hostSends(renderer, frame, kRequest, 1, 'r', '');
    hostSends(renderer, frame, kText, 0, 'r', 'next');
    assert.deepEqual(answers(renderer), [[kError, 1, 'r', 'PROMISE_WIRE_FAILED']]);
    assert.deepEqual(pageLog(renderer, context), [['next']]);
  });
});

test('reactions run when the bridge leaves the page (its Exit), after the answer, and may use or reset the bridge', () => {
  const cases = [
    // [name, onRequest handler, what the host sees, whether "behind" reaches the page]
    ['a reaction that sends follows the answer',
      '(s) => { Promise.resolve().then(() => zelBridge.sendText("t", "from a reaction")); return "answer"; }',
      [[kReply, 1, 'c', 'answer'], [kText, 0, 't', 'from a reaction']], true],
    ['a reaction that releases the page ends the drain; the answer went first',
      '(s) => { Promise.resolve().then(() => releasePage()); return "answer"; }',
      [[kReply, 1, 'c', 'answer']], false],
  ];
  for (const [name, handler, sent, behindDelivered] of cases) {
    withPage({}, ({ renderer, context, frame }) => {
      renderer.expose(context, 'releasePage', () => renderer.releaseContext(context));
      renderer.expose(context, 'hostSendsText', (channel, text) => renderer.zel(frame, zelBytes(kText, 0, channel, text)));
      renderer.eval(context, `
        zelBridge.onRequest("c", (s) => { hostSendsText("c", "behind"); return (${handler})(s); });
        zelBridge.onText("c", (s) => note(s));
        0`);
      hostSends(renderer, frame, kRequest, 1, 'c', '');
      assert.deepEqual(answers(renderer), sent, name);
      if (behindDelivered) assert.deepEqual(pageLog(renderer, context), [['behind']], name);
    });
  }
});

test('a settled page request\'s reactions run inside the bridge\'s Exit and may send and request', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, `
      zelBridge.request("q", "first").then((v) => {
        note("got", v);
        zelBridge.sendText("t", "after " + v);
        zelBridge.request("q", "second").then((w) => note("got", w));
      });
      0`);
    assert.deepEqual(answers(renderer), [[kRequest, 1, 'q', 'first']]);
    hostSends(renderer, frame, kReply, 1, 'q', 'one');
    assert.deepEqual(answers(renderer), [[kText, 0, 't', 'after one'], [kRequest, 3, 'q', 'second']]);
    hostSends(renderer, frame, kReply, 3, 'q', 'two');
    assert.deepEqual(pageLog(renderer, context), [['got', 'one'], ['got', 'two']]);
  });
});

test('page code may use the bridge during a delivery', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, `
      zelBridge.onText("t", (s) => {
        zelBridge.sendText("echo", s);
        zelBridge.request("q", s).then((v) => note("reply", v));
        zelBridge.onText("t", (s2) => note("replaced", s2));
      });
      0`);
    hostSends(renderer, frame, kText, 0, 't', 'hi');
    hostSends(renderer, frame, kText, 0, 't', 'again');
    const sent = answers(renderer);
    assert.deepEqual(sent, [[kText, 0, 'echo', 'hi'], [kRequest, 1, 'q', 'hi']]);
    hostSends(renderer, frame, kReply, 1, 'q', 'ok');
    assert.deepEqual(pageLog(renderer, context), [['replaced', 'again'], ['reply', 'ok']]);
  });
});

test('messages delivered from inside a delivery keep their channel\'s order', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.expose(context, 'hostSendsText', (channel, text) => renderer.zel(frame, zelBytes(kText, 0, channel, text)));
    renderer.eval(context, `
      zelBridge.onRequest("c", () => new Promise((r) => { globalThis.finish = r; }));
      zelBridge.onText("c", (s) => { note(s); if (s === "one") hostSendsText("c", "three"); });
      0`);
    hostSends(renderer, frame, kRequest, 1, 'c', '');
    hostSends(renderer, frame, kText, 0, 'c', 'one');
    hostSends(renderer, frame, kText, 0, 'c', 'two');
    renderer.eval(context, 'finish("x"); 0');
    assert.deepEqual(pageLog(renderer, context), [['one'], ['two'], ['three']]);
  });
});

test('the onRequest handler that resets the bridge or replaces itself is still answered', () => {
  const cases = [
    ['replaces its own registration', 'zelBridge.onRequest("r", () => "the new one")', 'the old one', 'the new one'],
    ['releases the page (reset) during the call', 'releasePage()', 'the old one', null],
  ];
  for (const [name, during, first, second] of cases) {
    withPage({}, ({ renderer, context, frame }) => {
      renderer.expose(context, 'releasePage', () => renderer.releaseContext(context));
      renderer.eval(context, `zelBridge.onRequest("r", () => { ${during}; return "the old one"; }); 0`);
      hostSends(renderer, frame, kRequest, 1, 'r', '');
      // The answer goes through the handler object taken before the call.
      assert.deepEqual(answers(renderer), [[kReply, 1, 'r', first]], name);
      hostSends(renderer, frame, kRequest, 2, 'r', '');
      assert.deepEqual(answers(renderer), second ? [[kReply, 2, 'r', second]] : [], name);
    });
  }
});

test('a reset during a delivery ends the drain; messages held behind are dropped', () => {
  withPage({}, ({ renderer, context, frame }) => {
    const seen = [];
    renderer.expose(context, 'seen', (s) => { seen.push(s); });
    renderer.expose(context, 'releasePage', () => renderer.releaseContext(context));
    renderer.eval(context, `
      zelBridge.onRequest("c", () => new Promise((r) => { globalThis.finish = r; }));
      zelBridge.onText("c", (s) => { seen(s); if (s === "resets") releasePage(); });
      0`);
    hostSends(renderer, frame, kRequest, 1, 'c', '');
    for (const text of ['resets', 'dropped', 'dropped too']) hostSends(renderer, frame, kText, 0, 'c', text);
    hostSends(renderer, frame, kRequest, 2, 'c', '');
    renderer.eval(context, 'finish("x"); 0');
    assert.deepEqual(seen, ['resets']);
    assert.deepEqual(answers(renderer), [[kReply, 1, 'c', 'x']]);
    const next = renderer.createContext(frame);
    preparePage(renderer, next);
    renderer.eval(next, 'zelBridge.onText("c", (s) => note(s)); 0');
    hostSends(renderer, frame, kText, 0, 'c', 'fresh');
    assert.deepEqual(pageLog(renderer, next), [['fresh']]);
  });
});

test('a reset and a new page with a waiting request on the same channel, all during a delivery', () => {
  withPage({}, ({ renderer, context, frame }) => {
    let next;
    renderer.expose(context, 'reload', () => {
      renderer.releaseContext(context);
      next = renderer.createContext(frame);
      preparePage(renderer, next);
      renderer.eval(next, 'zelBridge.onRequest("c", (s) => new Promise((r) => { globalThis.finish = r; })); 0');
      // The new page's request waits at the head of a new queue for "c".
      renderer.zel(frame, zelBytes(kRequest, 50, 'c', 'new page'));
    });
    renderer.eval(context, `
      zelBridge.onRequest("c", () => new Promise((r) => { globalThis.finish = r; }));
      zelBridge.onText("c", (s) => { note(s); reload(); });
      0`);
    hostSends(renderer, frame, kRequest, 1, 'c', '');
    hostSends(renderer, frame, kText, 0, 'c', 'reloads');
    hostSends(renderer, frame, kText, 0, 'c', 'old page, dropped');
    renderer.eval(context, 'finish("old"); 0');
    assert.deepEqual(answers(renderer), [[kReply, 1, 'c', 'old']]);
    // The old drain left the new queue alone: request 50 still waits, and is answered once.
    renderer.eval(next, 'zelBridge.onText("c", (s) => note(s)); 0');
    hostSends(renderer, frame, kText, 0, 'c', 'held behind 50');
    assert.deepEqual(pageLog(renderer, next), []);
    renderer.eval(next, 'finish("new"); 0');
    assert.deepEqual(answers(renderer), [[kReply, 50, 'c', 'new']]);
    assert.deepEqual(pageLog(renderer, next), [['held behind 50']]);
  });
});

test('page code run inside the bridge\'s own Exit may send, register, request, release or reinstall', () => {
  // Where the page runs inside the bridge's Exit, with a text queued behind on "c":
  // [name, page setup, the host's trigger, what was sent by then]
  const sites = [
    ['reactions of a synchronous onRequest handler',
      `zelBridge.onRequest("c", (s) => {
         hostSendsText("c", "behind");
         Promise.resolve().then(() => { seen("reaction"); reaction(); });
         return "answer";
       })`,
      (r, frame) => r.zel(frame, zelBytes(kRequest, 1, 'c', 'host asks')),
      [[kReply, 1, 'c', 'answer']], 1],
    ['reactions of a page request the host settled',
      `zelBridge.request("c", "page asks").then((v) => {
         hostSendsText("c", "behind");
         seen("reaction"); reaction();
       })`,
      (r, frame) => r.zel(frame, zelBytes(kReply, 1, 'c', 'settled')),
      [], 3],
  ];
  // [name, the reaction, what the host sees after the trigger's own answer, what the
  //  page saw, and a check of the state afterwards]
  const actions = [
    ['sends', 'zelBridge.sendText("t", "from the reaction")',
      () => [[kText, 0, 't', 'from the reaction']], ['reaction', 'text behind']],
    ['registers', 'zelBridge.onText("c", (s) => seen("new handler " + s))',
      () => [], ['reaction', 'new handler behind']],
    ['requests', 'zelBridge.request("c", "from the reaction").then((v) => seen("reply " + v))',
      (id) => [[kRequest, id, 'c', 'from the reaction']], ['reaction', 'text behind'],
      ({ renderer, frame, id }) => {
        renderer.zel(frame, zelBytes(kReply, id, 'c', 'ok'));
        return 'reply ok';
      }],
    ['releases the page', 'releasePage(); seen(thrown(() => zelBridge.sendText("t", "gone")))',
      () => [], ['reaction', 'ZelBridge: page is gone']],
    ['reinstalls', 'reload()', () => [], ['reaction'],
      ({ renderer, frame, page }) => {
        // The new page's request 50 still waits at the head of its own queue for "c".
        renderer.zel(frame, zelBytes(kText, 0, 'c', 'held behind 50'));
        const held = answers(renderer).length === 0 && pageLog(renderer, page).length === 0;
        renderer.eval(page, 'finish("new"); 0');
        return held && JSON.stringify([answers(renderer), pageLog(renderer, page)]);
      }],
  ];
  for (const [site, setup, trigger, answered, nextId] of sites) {
    for (const [action, reaction, sentAfter, expectedSeen, after] of actions) {
      const name = `${site}: ${action}`;
      withPage({}, ({ renderer, context, frame }) => {
        const seen = [];
        const state = { renderer, frame, id: nextId };
        renderer.expose(context, 'seen', (s) => { seen.push(s); });
        renderer.expose(context, 'hostSendsText', (channel, text) => renderer.zel(frame, zelBytes(kText, 0, channel, text)));
        renderer.expose(context, 'releasePage', () => renderer.releaseContext(context));
        renderer.expose(context, 'reload', () => {
          renderer.releaseContext(context);
          state.page = renderer.createContext(frame);
          preparePage(renderer, state.page);
          renderer.eval(state.page, `
            zelBridge.onRequest("c", () => new Promise((r) => { globalThis.finish = r; }));
            zelBridge.onText("c", (s) => note(s));
            0`);
          renderer.zel(frame, zelBytes(kRequest, 50, 'c', 'new page'));
        });
        renderer.eval(context, `
          globalThis.thrown = (f) => { try { f(); return "no throw"; } catch (e) { return e.message; } };
          globalThis.reaction = () => { ${reaction}; };
          zelBridge.onText("c", (s) => seen("text " + s));
          ${setup};
          0`);
        renderer.takeSent();
        trigger(renderer, frame);
        assert.deepEqual(answers(renderer), [...answered, ...sentAfter(nextId)], name);
        assert.deepEqual(seen, expectedSeen, name);
        if (after === undefined) return;
        const result = after(state);
        if (action === 'requests') {
          assert.deepEqual(seen.slice(expectedSeen.length), [result], name);
        } else {
          assert.equal(result, JSON.stringify([[[kReply, 50, 'c', 'new']], [['held behind 50']]]), name);
        }
      });
    }
  }
});
