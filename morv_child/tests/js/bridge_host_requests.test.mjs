// Host requests answered by the page's onRequest handlers, directly or through a promise,
// and the failure answers the renderer sends.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  Renderer, answers, bridgedPage, collectGarbage, hostSends, kError, kReply, kRequest, withPage,
} from './bridge_helpers.mjs';

// A promise library's promise, not V8's own (as a framework's zone-aware promise, which
// its async functions return): then, catch, and reactions in microtasks.
const kPromiseLibrary = `globalThis.Lib = class {
  constructor(executor) {
    this.state = 'pending';
    this.reactions = [];
    executor((v) => this.settle('ok', v), (e) => this.settle('err', e));
  }
  settle(state, value) {
    if (this.state !== 'pending') return;
    this.state = state;
    this.value = value;
    for (const run of this.reactions) Promise.resolve().then(run);
    this.reactions = [];
  }
  then(onOk, onErr) {
    return new Lib((resolve, reject) => {
      const run = () => {
        try {
          if (this.state === 'ok') resolve(onOk ? onOk(this.value) : this.value);
          else if (onErr) resolve(onErr(this.value));
          else reject(this.value);
        } catch (e) { reject(e); }
      };
      if (this.state === 'pending') this.reactions.push(run); else Promise.resolve().then(run);
    });
  }
  catch(onErr) { return this.then(undefined, onErr); }
}; 0`;

test('answers to a host request by what the handler does', () => {
  const cases = [
    // [name, handler source, [kind, text]]
    ['returns a string', '(s) => "re:" + s', [kReply, 're:payload']],
    ['returns a non-ASCII string', '() => "\\u00e9\\u{1F600}"', [kReply, '\u00e9\u{1F600}']],
    ['returns a number', '() => 42', [kReply, '']],
    ['returns nothing', '() => {}', [kReply, '']],
    ['returns null', '() => null', [kReply, '']],
    ['returns an object', '() => ({ toString: () => "no" })', [kReply, '']],
    ['returns an object whose "then" is no function', '() => ({ then: 1 })', [kReply, '']],
    ['returns a thenable that answers at once', '() => ({ then: (f) => f("at once") })', [kReply, 'at once']],
    ['returns a promise library\'s promise, resolved later', '() => new Lib((r) => Promise.resolve().then(() => r("lib later")))', [kReply, 'lib later']],
    ['returns a promise library\'s promise, rejected', '() => new Lib((_, reject) => reject(new Error("lib bad")))', [kError, 'lib bad']],
    ['returns a thenable whose "then" gives nothing with a "catch"', '() => ({ then: () => ({}) })', [kError, 'PROMISE_WIRE_FAILED']],
    ['throws an Error', '() => { throw new Error("boom"); }', [kError, 'Uncaught Error: boom']],
    ['throws a string', '() => { throw "plain"; }', [kError, 'Uncaught plain']],
    ['resolves with a string', '(s) => Promise.resolve("async " + s)', [kReply, 'async payload']],
    ['resolves later with a string', '() => Promise.resolve().then(() => "later")', [kReply, 'later']],
    ['resolves with a number', '() => Promise.resolve(7)', [kReply, '']],
    ['rejects with an Error', '() => Promise.reject(new Error("bad"))', [kError, 'bad']],
    ['rejects with a string', '() => Promise.reject("denied")', [kError, 'denied']],
    ['rejects with an object with a message', '() => Promise.reject({ message: "msg" })', [kError, 'msg']],
    ['rejects with a number', '() => Promise.reject(3)', [kError, 'HANDLER_ERROR']],
    ['rejects with the empty string', '() => Promise.reject("")', [kError, 'HANDLER_ERROR']],
    ['rejects with an Error without a message', '() => Promise.reject(new Error())', [kError, 'HANDLER_ERROR']],
    ['an async function that throws', 'async () => { throw new TypeError("typed"); }', [kError, 'typed']],
    ['a promise whose "then" is not a function', '() => { const p = new Promise(() => {}); p.then = 1; return p; }', [kError, 'PROMISE_WIRE_FAILED']],
    ['a "then" that returns no object', '() => { const p = Promise.resolve("x"); p.then = () => 5; return p; }', [kError, 'PROMISE_WIRE_FAILED']],
    ['a "then" whose result has no "catch"', '() => { const p = Promise.resolve("x"); p.then = () => ({}); return p; }', [kError, 'PROMISE_WIRE_FAILED']],
    ['a "then" that throws', '() => { const p = Promise.resolve("x"); p.then = () => { throw new Error("t"); }; return p; }', [kError, 'PROMISE_WIRE_FAILED']],
  ];
  for (const [name, handler, [kind, text]] of cases) {
    withPage({}, ({ renderer, context, frame }) => {
      renderer.eval(context, kPromiseLibrary);
      renderer.eval(context, `zelBridge.onRequest("r", ${handler}); 0`);
      hostSends(renderer, frame, kRequest, 21, 'r', 'payload');
      assert.deepEqual(answers(renderer), [[kind, 21, 'r', text]], name);
      // The channel moved on: the next request is answered too.
      renderer.eval(context, 'zelBridge.onRequest("r", () => "next"); 0');
      hostSends(renderer, frame, kRequest, 22, 'r', '');
      assert.deepEqual(answers(renderer), [[kReply, 22, 'r', 'next']], name);
    });
  }
});

test('a returned object whose "then" cannot be read is a failed answer, as await rejects', () => {
  // `await value` and Promise.resolve(value) read "then" once; if reading it throws, the
  // promise rejects with what was thrown. The handler failed: the host must not get a
  // success answer (an empty reply) for it.
  const cases = [
    // [name, handler source, text the error answer carries]
    ['a "then" getter that throws', '() => ({ get then() { throw new Error("getter boom"); } })', 'getter boom'],
    ['a revoked proxy', '() => { const p = Proxy.revocable({}, {}); p.revoke(); return p.proxy; }', 'revoked'],
  ];
  for (const [name, handler, text] of cases) {
    withPage({}, ({ renderer, context, frame }) => {
      renderer.eval(context, `zelBridge.onRequest("r", ${handler}); 0`);
      hostSends(renderer, frame, kRequest, 21, 'r', 'payload');
      const [answer, ...more] = answers(renderer);
      assert.deepEqual(more, [], name);
      assert.equal(answer[0], kError, `${name}: ${JSON.stringify(answer)}`);
      assert.match(answer[3], new RegExp(text), name);
    });
  }
});

test('failure answers: no handler, context cannot be entered', () => {
  withPage({}, ({ renderer, context, frame }) => {
    hostSends(renderer, frame, kRequest, 1, 'none', '');
    renderer.eval(context, 'zelBridge.onRequest("r", () => "ok"); 0');
    renderer.failNext('enter');
    hostSends(renderer, frame, kRequest, 2, 'r', '');
    hostSends(renderer, frame, kRequest, 3, 'r', '');
    assert.deepEqual(answers(renderer), [
      [kError, 1, 'none', 'NO_HANDLER:none'], [kError, 2, 'r', 'CONTEXT_ENTER_FAILED'], [kReply, 3, 'r', 'ok']]);
  });
});

test('a text or binary message whose context cannot be entered is dropped', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, 'zelBridge.onText("t", (s) => note(s)); 0');
    renderer.failNext('enter');
    hostSends(renderer, frame, 1, 0, 't', 'lost');
    hostSends(renderer, frame, 1, 0, 't', 'kept');
    assert.deepEqual(JSON.parse(renderer.eval(context, 'JSON.stringify(log)')), [['kept']]);
  });
});

test('a page request whose context cannot be entered at the answer stays unsettled', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, 'zelBridge.request("db", "q").then((v) => note(v), (e) => note(e.message)); 0');
    renderer.failNext('enter');
    hostSends(renderer, frame, kReply, 1, 'db', 'lost');
    // The entry went with the failed attempt: a second answer finds nothing either.
    hostSends(renderer, frame, kReply, 1, 'db', 'again');
    assert.deepEqual(JSON.parse(renderer.eval(context, 'JSON.stringify(log)')), []);
  });
});

test('exceptions thrown by onText and onBinary handlers are swallowed', () => {
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, `
      zelBridge.onText("t", (s) => { note(s); throw new Error("ignored"); });
      zelBridge.onBinary("b", () => { note("b"); throw 1; });
      0`);
    hostSends(renderer, frame, 1, 0, 't', 'one');
    hostSends(renderer, frame, 0, 0, 'b', 'x');
    hostSends(renderer, frame, 1, 0, 't', 'two');
    assert.deepEqual(JSON.parse(renderer.eval(context, 'JSON.stringify(log)')), [['one'], ['b'], ['two']]);
    assert.deepEqual(answers(renderer), []);
  });
});

test('a host request before any installation gets no answer and blocks nothing', () => {
  withPage({ url: 'https://refused.example/', allow: ['https://app.example'] }, ({ renderer, frame }) => {
    hostSends(renderer, frame, kRequest, 5, 'r', '');
    hostSends(renderer, frame, kRequest, 6, 'r', '');
    assert.deepEqual(answers(renderer), []);
    // Bridged now (retry); the channel is free.
    renderer.setUrl(frame, 'https://app.example/');
    renderer.message(frame, 'ZEL_CONFIG', ['https://app.example']);
    const [context] = renderer.contextsOf(frame);
    renderer.eval(context, 'zelBridge.onRequest("r", () => "now"); 0');
    hostSends(renderer, frame, kRequest, 7, 'r', '');
    assert.deepEqual(answers(renderer), [[kReply, 7, 'r', 'now']]);
  });
});

test('a handler call that ends without a value and without throwing answers HANDLER_ERROR, never an earlier exception', () => {
  withPage({}, ({ renderer, context, frame, browser }) => {
    // The handler is a function of a sub-frame's context; once that context is released,
    // calling it gives no value and throws nothing.
    const sub = renderer.createFrame(browser, { main: false, url: 'https://app.example/sub' });
    const subContext = renderer.createContext(sub);
    let handed;
    renderer.expose(subContext, 'hand', (fn) => { handed = fn; });
    renderer.expose(context, 'take', () => handed);
    renderer.eval(subContext, 'hand(() => { throw new Error("first failure"); }); 0');
    renderer.eval(context, 'zelBridge.onRequest("r", take()); 0');
    hostSends(renderer, frame, kRequest, 1, 'r', '');
    renderer.releaseContext(subContext);
    hostSends(renderer, frame, kRequest, 2, 'r', '');
    assert.deepEqual(answers(renderer), [
      [kError, 1, 'r', 'Uncaught Error: first failure'], [kError, 2, 'r', 'HANDLER_ERROR']]);
  });
});

test('a long-lived page answers many requests through promises; collections and its release leave nothing behind', () => {
  const { renderer, context, frame } = bridgedPage();
  renderer.eval(context, 'zelBridge.onRequest("r", (s) => Promise.resolve("ok " + s)); 0');
  collectGarbage();
  const functionsBefore = Renderer.liveNativeData().functions;
  // Each answer through a promise makes two functions; collections run between the
  // requests and before the page goes away.
  const expected = [];
  for (let round = 0; round < 4; ++round) {
    for (let i = 0; i < 500; ++i) {
      const id = round * 500 + i;
      hostSends(renderer, frame, kRequest, id, 'r', `${id}`);
      expected.push([kReply, id, 'r', `ok ${id}`]);
    }
    collectGarbage();
  }
  assert.deepEqual(answers(renderer), expected);
  assert.equal(Renderer.liveNativeData().functions, functionsBefore);
  renderer.releaseContext(context);
  collectGarbage();
  renderer.dispose();
});
