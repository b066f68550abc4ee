// The runtime behaves as V8 and CEF do where the subprocess relies on it. Driven through
// the probe application (test/probe_app.cc).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { collectAllGarbage, collectGarbage, loadRenderer, openPage } from '../../js/renderer.mjs';

const Renderer = loadRenderer();

function page(options) {
  const opened = openPage(Renderer, options);
  return { ...opened, contextId: opened.renderer.createContext(opened.frameId) };
}

test('microtasks run when the outermost scope closes: the Exit of the first Enter, a call, a task', () => {
  const { renderer, frameId, contextId } = page();
  renderer.eval(contextId, `
    globalThis.afterFlag = 'not yet';
    globalThis.f = () => { Promise.resolve().then(() => { afterFlag = 'ran'; }); return 'r'; };`);
  // [entered around the call?, afterFlag before Exit, afterFlag after the call or the Exit]
  const cases = [
    ['inside Enter/Exit: the balancing Exit runs them', true, 'not yet', 'ran'],
    ['a call from a task outside any Enter: the end of the call runs them', false, '', 'ran'],
  ];
  for (const [name, enter, beforeExit, after] of cases) {
    renderer.eval(contextId, "afterFlag = 'not yet'");
    renderer.message(frameId, 'probe.call', [contextId, 'f', enter]);
    assert.deepEqual(renderer.takeSent()[0].args, ['r', '', beforeExit, after], name);
  }
  // Nested inside an evaluation, neither a call nor an Enter/Exit pair runs them: the
  // evaluation's own scope is still open.
  assert.equal(renderer.eval(contextId, `
    afterFlag = 'not yet'; probe.call(f); probe.enter(); afterFlag;`), 'not yet');
  assert.equal(renderer.eval(contextId, 'afterFlag'), 'ran');
});

test('reactions queued where no scope is open run at the end of the task', () => {
  const { renderer, frameId, contextId } = page();
  renderer.eval(contextId, `
    globalThis.seen = 'pending';
    probe.promise().then((v) => { seen = v; }); 0`);
  // Blink announces a release with the context entered but no scope of CEF's open: the
  // probe resolves the promise there, and nothing runs it before the task ends.
  renderer.message(frameId, 'probe.settleOnRelease', [0, 'at the end of the task']);
  renderer.releaseContext(renderer.createContext(frameId));
  assert.equal(renderer.eval(contextId, 'seen'), 'at the end of the task');
});

test('a function keeps its handler until V8 collects it, whatever became of its context', () => {
  const { renderer, frameId, contextId } = page();
  let kept;
  renderer.expose(contextId, 'keep', (f) => { kept = f; });
  renderer.eval(contextId, 'keep(probe.makeFunction("echo")); 0');
  // Another window of the process holds the function after its page went away.
  const other = renderer.createContext(frameId);
  renderer.expose(other, 'kept', () => kept);
  collectGarbage();
  const before = Renderer.liveNativeData().functions;
  renderer.releaseContext(contextId);
  collectGarbage();
  assert.equal(renderer.eval(other, 'kept()("still reaches its handler")'), 'still reaches its handler');
  assert.equal(Renderer.liveNativeData().functions, before);
  // Once its process has ended, nothing of it runs, whoever calls.
  const elsewhere = page();
  elsewhere.renderer.expose(elsewhere.contextId, 'kept', () => kept);
  renderer.dispose();
  assert.equal(elsewhere.renderer.eval(elsewhere.contextId, 'typeof kept()("x")'), 'undefined');
});

test('collected functions and objects leave their context: many made, collected, then release and dispose', () => {
  const { renderer, contextId } = page();
  collectGarbage();
  const before = Renderer.liveNativeData();
  // Garbage of the kind a long-lived page makes: each promise-answered host request makes
  // two functions.
  renderer.eval(contextId, `
    for (let i = 0; i < 2000; ++i) { probe.makeFunction("echo"); probe.makeAccessorObject(); }
    globalThis.survivor = probe.makeAccessorObject();
    survivor.x`);
  const made = Renderer.liveNativeData();
  assert.deepEqual([made.functions - before.functions, made.objects - before.objects], [2000, 2001]);
  collectGarbage();
  const after = Renderer.liveNativeData();
  assert.deepEqual([after.functions, after.objects], [before.functions, before.objects + 1]);
  assert.equal(renderer.eval(contextId, 'survivor.x'), 'accessed');
  // Releasing and disposing never touch what was collected (freed memory, before).
  renderer.releaseContext(contextId);
  renderer.dispose();
  collectGarbage();
  assert.equal(Renderer.liveNativeData().objects, before.objects);
});

test('strings cross as copies: a wrapped argument and a created string hold their own UTF-16', () => {
  const { renderer, contextId } = page();
  const base = Renderer.liveNativeData().stringUnits;
  renderer.eval(contextId, 'probe.keepArgument("x".repeat(1000)); probe.keepCreated(300); 0');
  assert.equal(Renderer.liveNativeData().stringUnits - base, 1300);
  // GetStringValue hands out a copy, and V8 makes its own string of the value's text.
  assert.equal(renderer.eval(contextId, 'probe.echo("\u00e9t\u00e9 \u{1F600}")'), '\u00e9t\u00e9 \u{1F600}');
  renderer.eval(contextId, 'probe.dropKept(); 0');
  assert.equal(Renderer.liveNativeData().stringUnits, base);
});

test('property attributes behave as V8 makes them behave', () => {
  const { renderer, contextId } = page();
  const cases = [
    // [attribute, writable, enumerable, configurable]
    [0, true, true, true],
    [1, false, true, true],   // READONLY: still enumerable and deletable
    [2, true, false, true],   // DONTENUM
    [4, true, true, false],   // DONTDELETE
    [7, false, false, false],
  ];
  for (const [attribute, writable, enumerable, configurable] of cases) {
    const got = renderer.eval(contextId, `
      (() => {
        const o = {};
        const ok = probe.define(o, 'k', 1, ${attribute});
        const d = Object.getOwnPropertyDescriptor(o, 'k');
        o.k = 2;  // sloppy mode: a read-only property ignores the assignment silently
        let strict = 'none';
        try { (function () { 'use strict'; o.k = 3; })(); } catch (e) { strict = e.constructor.name; }
        return [ok, d.writable, d.enumerable, d.configurable, o.k, strict, delete o.k];
      })()`);
    assert.deepEqual(got, [true, writable, enumerable, configurable,
      writable ? 3 : 1, writable ? 'none' : 'TypeError', configurable], `attribute ${attribute}`);
  }
  // Without attributes SetValue assigns: a setter runs, a read-only property keeps its value
  // and the call still succeeds. With attributes it defines the property anew.
  assert.deepEqual(renderer.eval(contextId, `
    (() => {
      const o = { set k(v) { this.seen = v; } };
      const r = Object.defineProperty({}, 'k', { value: 1, writable: false, configurable: false });
      const ok = [probe.define(o, 'k', 5, 0), probe.define(r, 'k', 2, 0)];
      const d = Object.getOwnPropertyDescriptor(o, 'k');
      return [ok, o.seen, typeof d.set, r.k];
    })()`), [[true, true], 5, 'function', 1]);
  assert.deepEqual(renderer.eval(contextId, `
    (() => {
      const o = { set k(v) { this.seen = v; } };
      const ok = probe.define(o, 'k', 5, 1);
      return [ok, o.seen === undefined, o.k];
    })()`), [true, true, 5]);
});

test('exceptions carry V8 own messages', () => {
  const { renderer, frameId, contextId } = page();
  renderer.eval(contextId, `globalThis.thrower = () => { throw new Error('boom'); };`);
  renderer.message(frameId, 'probe.call', [contextId, 'thrower']);
  assert.equal(renderer.takeSent()[0].args[1], 'Uncaught Error: boom');
  // (the undefined value does not survive the copy out)
  assert.deepEqual(renderer.eval(contextId, 'probe.call(() => { throw "text"; })'),
    { exception: 'Uncaught text' });
  // A handler's exception text reaches the page as an Error with that message.
  assert.deepEqual(renderer.eval(contextId,
    'try { probe.fail("bad input"); } catch (e) { [e instanceof Error, e.message] }'),
    [true, 'bad input']);
  assert.throws(() => renderer.eval(contextId, 'throw new TypeError("nope")'),
    { message: 'Uncaught TypeError: nope' });
  assert.throws(() => renderer.eval(contextId, 'let let = 1'), /^Error: Uncaught SyntaxError/);
});

test('ArrayBuffers are copies, including empty ones', () => {
  const { renderer, contextId } = page();
  assert.deepEqual(renderer.eval(contextId, `
    const a = new Uint8Array([1, 2, 3]);
    const b = probe.copyBuffer(a.buffer);
    a[0] = 9;
    [...new Uint8Array(b)]`), [1, 2, 3]);
  assert.equal(renderer.eval(contextId, 'probe.copyBuffer(new ArrayBuffer(0)).byteLength'), 0);
  const out = renderer.eval(contextId, 'globalThis.keep = new Uint8Array([5, 6]); keep.buffer');
  assert.ok(out instanceof ArrayBuffer);
  new Uint8Array(out)[0] = 0;
  assert.equal(renderer.eval(contextId, 'keep[0]'), 5);
});

test('promises settle through ResolvePromise and RejectPromise', () => {
  const { renderer, frameId, contextId } = page();
  renderer.eval(contextId, `
    globalThis.results = [];
    for (let i = 0; i < 2; ++i) {
      probe.promise().then(v => results.push('ok:' + v),
                           e => results.push('err:' + (e instanceof Error) + ':' + e.message));
    }`);
  // Outside any context (a task, no Enter) a promise cannot be settled, as in CEF.
  assert.equal(renderer.message(frameId, 'probe.settle', [0, true, 'outside', false]), false);
  assert.equal(renderer.message(frameId, 'probe.settle', [1, false, 'outside', false]), false);
  assert.deepEqual(renderer.eval(contextId, 'results'), []);
  assert.equal(renderer.message(frameId, 'probe.settle', [0, true, 'yes', true]), true);
  assert.equal(renderer.message(frameId, 'probe.settle', [1, false, 'no', true]), true);
  // A settled promise stays settled.
  renderer.message(frameId, 'probe.settle', [0, false, 'late', true]);
  assert.deepEqual(renderer.eval(contextId, 'results'), ['ok:yes', 'err:true:no']);
});

test('object values are used only inside a context, as in CEF', () => {
  const { renderer, frameId, contextId } = page();
  renderer.eval(contextId, 'globalThis.x = 1');
  // From a task without Enter: refused. Inside a handler's call: fine.
  assert.equal(renderer.message(frameId, 'probe.peek', [contextId, 'x']), true);
  assert.deepEqual(renderer.takeSent(), [{ frameId, name: 'probe.peeked', args: [false] }]);
  assert.equal(renderer.eval(contextId, 'probe.define(globalThis, "y", 2, 0) && y'), 2);
});

test('a router entering a context for its answer does not use up an armed fault', () => {
  const extraInfo = { router_configs: [
    { js_query_function: 'appQuery', js_cancel_function: 'appQueryCancel' }] };
  const { renderer, frameId, contextId } = page({ extraInfo });
  renderer.eval(contextId, `
    globalThis.answers = [];
    appQuery({ request: 'hi', onSuccess: r => answers.push(r) })`);
  renderer.failNext('enter');
  assert.equal(renderer.message(frameId, 'appQueryMsg', [contextId, 1, true, 'hello']), true);
  assert.deepEqual(renderer.eval(contextId, 'answers'), ['hello']);
  assert.equal(renderer.eval(contextId, '!probe.enter()'), true);
});

test('routers: Create refuses empty names; functions installed; events recorded; own messages claimed', () => {
  const extraInfo = { router_configs: [
    { js_query_function: 'appQuery', js_cancel_function: 'appQueryCancel' },
    { js_query_function: '', js_cancel_function: 'x' },
    { js_query_function: 'y', js_cancel_function: '' },
  ] };
  const { renderer, frameId, contextId } = page({ extraInfo });
  assert.deepEqual(renderer.eval(contextId, 'probe.routers()'), [1, 2]);
  assert.deepEqual(renderer.eval(contextId, `
    [typeof appQuery, typeof appQueryCancel, Object.keys(globalThis).includes('appQuery')]`),
    ['function', 'function', false]);
  assert.equal(renderer.eval(contextId, `
    globalThis.answers = [];
    appQuery({ request: 'hi', onSuccess: r => answers.push(r), onFailure: (c, m) => answers.push(c + m) })`), 1);
  assert.deepEqual(renderer.takeSent(), [{ frameId, name: 'appQueryMsg', args: [contextId, 1, 'hi', false] }]);
  assert.equal(renderer.message(frameId, 'appQueryMsg', [contextId, 1, true, 'hello']), true);
  assert.equal(renderer.message(frameId, 'otherMsg', []), false);
  assert.deepEqual(renderer.eval(contextId, 'answers'), ['hello']);
  renderer.releaseContext(contextId);
  assert.deepEqual(renderer.routerLog(), [
    { router: 'appQuery', event: 'contextCreated', contextId, frameId },
    { router: 'appQuery', event: 'message', name: 'appQueryMsg', claimed: true, frameId },
    { router: 'appQuery', event: 'message', name: 'otherMsg', claimed: false, frameId },
    { router: 'appQuery', event: 'contextReleased', contextId, frameId },
  ]);
  assert.equal(renderer.contextValid(contextId), false);
  assert.throws(() => renderer.eval(contextId, '1'), /invalid context/);
});

test('failNext makes the next such request of the application fail, once', () => {
  const cases = [
    ['promise', 'probe.promise() === null'],
    ['arraybuffer', 'probe.copyBuffer(new ArrayBuffer(1)) === null'],
    ['enter', '!probe.enter()'],
  ];
  for (const [what, failed] of cases) {
    const { renderer, frameId, contextId } = page();
    renderer.failNext(what);
    // The runtime's own work does not use the fault up.
    const second = renderer.createContext(frameId);
    renderer.zel(frameId, new Uint8Array([1]));
    assert.equal(renderer.eval(second, failed), true, what);
    assert.equal(renderer.eval(contextId, failed), false, `${what} again`);
  }
  const { renderer, frameId } = page();
  renderer.failNext('shm');
  renderer.zel(frameId, new Uint8Array([1, 2]));
  renderer.zel(frameId, new Uint8Array([3]));
  assert.deepEqual(renderer.takeSent().map(m => m.name), ['probe.shmFailed', 'ZEL_ECHO']);
  assert.throws(() => renderer.failNext('disk'), TypeError);
});

test('shared-memory messages round trip their bytes', () => {
  const { renderer, frameId } = page();
  const bytes = Uint8Array.from({ length: 300 }, (_, i) => (i * 7) & 0xff);
  assert.equal(renderer.zel(frameId, bytes), true);
  renderer.zel(frameId, null);
  renderer.zel(frameId, new Uint8Array(0));
  const sent = renderer.takeSent();
  assert.deepEqual(sent[0], { frameId, name: 'ZEL_ECHO', bytes });
  assert.deepEqual(sent.slice(1).map(m => m.name), ['probe.noRegion', 'probe.noRegion']);
  assert.deepEqual(renderer.takeSent(), []);
});

test('schemes come from CefExecuteProcess; CefGetPath answers the renderer tempDir', () => {
  const withTemp = new Renderer({ tempDir: '/tmp/d\u00e9j\u00e0' });
  assert.deepEqual(withTemp.registerSchemes(), [
    { name: '/tmp/d\u00e9j\u00e0', options: 0 },
    { name: 'probe', options: 9 },
    { name: 'line\nbreak', options: -1 },
  ]);
  assert.equal(new Renderer().registerSchemes()[0].name, 'no-temp');
  assert.equal(withTemp.executeProcess(['morv_child']), -1);
  assert.deepEqual(withTemp.schemes(), []);
  assert.equal(withTemp.executeProcess(['morv_child', '--type=gpu-process']), 0);
});

test('cef_log writes into the log of the process whose code calls it', () => {
  const a = page();
  const b = page();
  a.renderer.eval(a.contextId, 'probe.log("from a: \u00e9"); 0');
  assert.deepEqual([a.renderer.takeLog(), b.renderer.takeLog()], [['WARNING: from a: \u00e9'], []]);
  assert.deepEqual(a.renderer.takeLog(), []);
});

test('renderers keep their state apart', () => {
  const a = page({ tempDir: '/a' });
  const b = page({ tempDir: '/b' });
  a.renderer.eval(a.contextId, 'globalThis.x = "a"');
  assert.equal(b.renderer.eval(b.contextId, 'typeof x'), 'undefined');
  a.renderer.zel(a.frameId, new Uint8Array([1]));
  assert.equal(b.renderer.takeSent().length, 0);
  assert.equal(a.renderer.takeSent().length, 1);
  a.renderer.dispose();
  assert.throws(() => a.renderer.eval(a.contextId, '1'), /disposed/);
  assert.equal(b.renderer.registerSchemes()[0].name, '/b');
});

// What the probe application was told since the last call, in order. Asked through a frame
// of a current page: the browser process drops messages to a cached page's frames.
const eventLog = (renderer, frameId) => {
  renderer.message(frameId, 'probe.events', []);
  return renderer.takeSent().find((m) => m.name === 'probe.eventLog').args;
};

// The browser objects the probe was given, as "<id> <main frame> <valid> <first IsSame>".
const browserObjects = (renderer, frameId) => {
  renderer.message(frameId, 'probe.browsers', []);
  return renderer.takeSent().find((m) => m.name === 'probe.browserList').args;
};

test('one browser object per page: a cached page keeps its own, a new page gets a new one with the same id', () => {
  const { renderer, browserId, frameId: first, contextId: firstContext } = page({ extraInfo: { tag: 'info' } });
  eventLog(renderer, first);
  const second = renderer.navigateMainFrame(first, 'https://app.example/next');
  assert.deepEqual([renderer.frameState(first), renderer.frameState(second)], ['cached', 'main']);
  // OnBrowserCreated again, for the new page's object, with the browser's extra
  // information; the new page's context comes while the cached one is still valid.
  const secondContext = renderer.createContext(second);
  assert.equal(renderer.contextValid(firstContext), true);
  assert.deepEqual(eventLog(renderer, second),
    [`browserCreated ${browserId} info`, `created ${secondContext} ${second}`]);
  // Two objects with one id; each answers its own page's main frame.
  assert.deepEqual(browserObjects(renderer, second),
    [`${browserId} ${first} true 0`, `${browserId} ${second} true 1`]);
  assert.deepEqual(renderer.eval(secondContext, 'probe.frameInfo()').slice(0, 4), [`${second}`, true, true, `${second}`]);

  // Restoring switches nothing inside the objects and announces nothing.
  renderer.restoreFrame(first);
  assert.deepEqual([renderer.frameState(first), renderer.frameState(second)], ['main', 'cached']);
  assert.deepEqual(renderer.eval(firstContext, 'probe.frameInfo()').slice(0, 4), [`${first}`, true, true, `${first}`]);
  assert.deepEqual(eventLog(renderer, first), []);
  assert.deepEqual(browserObjects(renderer, first),
    [`${browserId} ${first} true 0`, `${browserId} ${second} true 1`]);

  // A sub-frame belongs to the current page; leaving the page caches it with its page, and
  // evicting a page releases its contexts, detaches its frames and destroys its object.
  const sub = renderer.createFrame(browserId, { main: false, url: 'https://app.example/frame' });
  const subContext = renderer.createContext(sub);
  const third = renderer.navigateMainFrame(first, 'https://app.example/third');
  renderer.evictFrame(second);
  assert.deepEqual(eventLog(renderer, third), [`created ${subContext} ${sub}`, `browserCreated ${browserId} info`,
    `released ${secondContext} ${second}`, `browserDestroyed ${browserId}`]);
  assert.deepEqual([renderer.contextValid(secondContext), renderer.frameState(second)], [false, 'detached']);
  assert.throws(() => renderer.message(second, 'probe.events', []), /detached/);
  renderer.evictFrame(first);
  assert.deepEqual(eventLog(renderer, third), [`released ${firstContext} ${first}`,
    `released ${subContext} ${sub}`, `browserDestroyed ${browserId}`]);
  assert.deepEqual([renderer.frameState(sub), renderer.frameState(third)], ['detached', 'main']);
  assert.deepEqual(browserObjects(renderer, third),
    [`${browserId} - false 0`, `${browserId} - false 1`, `${browserId} ${third} true 2`]);

  // Closing the browser ends every page it has, the cached ones too.
  const fourth = renderer.navigateMainFrame(third, 'https://app.example/fourth');
  const fourthContext = renderer.createContext(fourth);
  renderer.closeBrowser(browserId);
  assert.deepEqual([renderer.frameState(third), renderer.frameState(fourth), renderer.contextValid(fourthContext)],
    ['detached', 'detached', false]);
  assert.deepEqual(renderer.browserIds(), []);
  assert.throws(() => renderer.closeBrowser(browserId), TypeError);
});

test('back-forward cache: the browser process drops messages to a cached page; the page\'s own wait until it is restored', () => {
  const { renderer, frameId: first, contextId } = page();
  // The page sends from its "pagehide", as it enters the cache, and in a reaction queued there.
  renderer.eval(contextId, `
    globalThis.onpagehide = (event) => {
      probe.send("hidden " + event.type + " " + event.persisted);
      Promise.resolve().then(() => probe.send("reaction"));
    }; 0`);
  const second = renderer.navigateMainFrame(first, 'https://app.example/next');
  assert.deepEqual(renderer.takeSent(), []);
  // A message to the cached page's frame never reaches the renderer's application.
  assert.equal(renderer.zel(first, new Uint8Array([7])), false);
  assert.equal(renderer.message(first, 'probe.events', []), false);
  assert.deepEqual(renderer.takeSent(), []);
  assert.deepEqual(renderer.takeLog(), [
    `WARNING: browser process: SendProcessMessage (ZEL) sent to detached frame ${first} will be ignored`,
    `WARNING: browser process: SendProcessMessage (probe.events) sent to detached frame ${first} will be ignored`]);
  // Restored: what it sent goes out first, in order, then messages reach it again.
  renderer.createContext(second);
  renderer.restoreFrame(first);
  assert.deepEqual(renderer.takeSent().map((m) => [m.frameId, m.args]),
    [[first, ['hidden pagehide true']], [first, ['reaction']]]);
  renderer.zel(first, new Uint8Array([8]));
  assert.deepEqual(renderer.takeSent().map((m) => [m.frameId, m.name]), [[first, 'ZEL_ECHO']]);
  // Cached again, it sends again from "pagehide"; evicted, that is dropped and logged.
  const third = renderer.navigateMainFrame(first, 'https://app.example/third');
  renderer.evictFrame(first);
  assert.deepEqual(renderer.takeSent(), []);
  assert.deepEqual(renderer.takeLog(), [
    `WARNING: SendProcessMessage sent to detached frame ${first} will be ignored`,
    `WARNING: SendProcessMessage sent to detached frame ${first} will be ignored`]);
  assert.equal(renderer.frameState(third), 'main');
});

test('back-forward cache: the browser process detaches only a cached page\'s main frame; its sub-frames still receive', () => {
  // CEF's browser process detaches a main frame when another main frame replaces it
  // (CefBrowserInfo::SetMainFrame, which a page entering the cache goes through); a
  // sub-frame's CefFrameHostImpl is detached only when its RenderFrameHost is deleted,
  // and a frame entering the cache only gets is_in_bfcache_ set
  // (CefBrowserInfo::FrameHostStateChanged). So what the host sends to a sub-frame of a
  // cached page is still routed to the renderer and reaches the application there.
  const { renderer, browserId, frameId: first } = page();
  renderer.createContext(first);
  const sub = renderer.createFrame(browserId, { main: false, url: 'https://app.example/frame' });
  renderer.createContext(sub);
  const second = renderer.navigateMainFrame(first, 'https://app.example/next');
  renderer.createContext(second);
  assert.deepEqual([renderer.frameState(first), renderer.frameState(sub)], ['cached', 'sub']);
  renderer.takeLog();
  assert.equal(renderer.zel(sub, new Uint8Array([9])), true);
  assert.deepEqual(renderer.takeLog(), []);
  // The cached page's main frame is detached: dropped, as before.
  assert.equal(renderer.zel(first, new Uint8Array([9])), false);
});

test('back-forward cache: a cached page\'s sub-frames keep their connection both ways; only its main frame waits', () => {
  // The renderer's frames connect to the browser process on their own; only the main frame
  // was detached there, so only its sends wait for the restore.
  const { renderer, browserId, frameId: first } = page();
  const sub = renderer.createFrame(browserId, { main: false, url: 'https://app.example/frame' });
  renderer.createContext(sub);
  renderer.navigateMainFrame(first, 'https://app.example/next');
  renderer.takeSent();
  // The probe application echoes a "ZEL" message through the frame it arrived on, from
  // native code (no page code runs, so the page stays cached).
  assert.equal(renderer.zel(sub, new Uint8Array([5])), true);
  assert.deepEqual(renderer.takeSent().map((m) => [m.frameId, m.name]), [[sub, 'ZEL_ECHO']]);
  assert.equal(renderer.frameState(first), 'cached');
  assert.deepEqual(renderer.takeLog(), []);
});

test('back-forward cache: running a cached page\'s code evicts it; it makes and releases no context of its own', () => {
  const { renderer, frameId: first, contextId } = page();
  const second = renderer.navigateMainFrame(first, 'https://app.example/next');
  renderer.createContext(second);
  eventLog(renderer, second);
  assert.throws(() => renderer.createContext(first), /back-forward cache/);
  assert.throws(() => renderer.releaseContext(contextId), /evicted/);
  assert.throws(() => renderer.eval(contextId, 'probe.send("ran")'), /running its code evicted it/);
  assert.deepEqual(renderer.takeSent(), []);
  assert.deepEqual(eventLog(renderer, second), [`released ${contextId} ${first}`, 'browserDestroyed 1']);
  assert.deepEqual([renderer.frameState(first), renderer.contextValid(contextId)], ['detached', false]);

  // Native code that calls a cached page's function: the code runs, and Chromium evicts
  // the page afterwards (here at the end of the task).
  const third = renderer.navigateMainFrame(second, 'https://app.example/third');
  const thirdContext = renderer.createContext(third);
  const [secondContext] = renderer.contextsOf(second);
  let ran = 0;
  renderer.expose(secondContext, 'f', () => { ran += 1; });
  eventLog(renderer, third);
  renderer.message(third, 'probe.call', [secondContext, 'f', false]);
  assert.deepEqual([ran, renderer.frameState(second)], [1, 'detached']);
  assert.deepEqual(eventLog(renderer, third), [`released ${secondContext} ${second}`, 'browserDestroyed 1']);
  assert.equal(renderer.contextValid(thirdContext), true);
});

test('back-forward cache: what the JavaScript face refuses', () => {
  const { renderer, browserId, frameId } = page();
  const sub = renderer.createFrame(browserId, { main: false });
  const cases = [
    ['a second main frame by createFrame', () => renderer.createFrame(browserId, { main: true })],
    ['navigating a sub-frame', () => renderer.navigateMainFrame(sub, 'https://app.example/')],
    ['restoring the current page', () => renderer.restoreFrame(frameId)],
    ['evicting the current page', () => renderer.evictFrame(frameId)],
    ['evicting a sub-frame', () => renderer.evictFrame(sub)],
  ];
  for (const [name, act] of cases) assert.throws(act, TypeError, name);
  const next = renderer.navigateMainFrame(frameId, 'https://app.example/next');
  assert.throws(() => renderer.navigateMainFrame(frameId, 'https://app.example/'), TypeError);
  renderer.evictFrame(frameId);
  assert.throws(() => renderer.restoreFrame(frameId), TypeError);
  assert.throws(() => renderer.createContext(frameId), TypeError);
  assert.equal(renderer.frameState(next), 'main');
});

test('a main frame\'s URL is empty only in a new window\'s first document: reloads and navigations report theirs', () => {
  const { renderer, browserId, frameId, contextId } = page({ url: 'https://app.example/page' });
  // A reload: a new document of the same frame, with the page's URL.
  renderer.releaseContext(contextId);
  const reloaded = renderer.createContext(frameId);
  assert.equal(renderer.eval(reloaded, 'probe.frameInfo()[4]'), 'https://app.example/page');
  const cases = [
    ['a main frame\'s URL cannot become empty', () => renderer.setUrl(frameId, '')],
    ['no navigation to an empty URL', () => renderer.navigateMainFrame(frameId, '')],
  ];
  for (const [name, act] of cases) assert.throws(act, /empty only in a new window's first document/, name);
  // A sub-frame may have one.
  renderer.setUrl(renderer.createFrame(browserId, { main: false, url: 'x' }), '');
  // A new window's first document has none; it cannot be reloaded as an empty document.
  const popup = renderer.createFrame(renderer.createBrowser(undefined), { main: true });
  const initial = renderer.createContext(popup);
  assert.equal(renderer.eval(initial, 'probe.frameInfo()[4]'), '');
  renderer.releaseContext(initial);
  assert.throws(() => renderer.createContext(popup), /a reload reports the page's URL/);
  renderer.setUrl(popup, 'https://app.example/popup');
  assert.equal(renderer.eval(renderer.createContext(popup), 'probe.frameInfo()[4]'), 'https://app.example/popup');
});

test('a new window\'s first navigation to the same origin keeps its window: no release, no new context', () => {
  const { renderer, frameId: opener } = page();
  const browser = renderer.createBrowser(undefined);
  const popup = renderer.createFrame(browser, { main: true });
  const context = renderer.createContext(popup);
  renderer.eval(context, 'globalThis.kept = "the same window"; 0');
  eventLog(renderer, opener);
  renderer.navigateInitialDocument(popup, 'https://app.example/popup.html');
  assert.deepEqual(eventLog(renderer, opener), []);
  assert.deepEqual([renderer.contextValid(context), renderer.contextsOf(popup)], [true, [context]]);
  assert.deepEqual(renderer.eval(context, '[kept, probe.frameInfo()[4]]'),
    ['the same window', 'https://app.example/popup.html']);
  // Only from a first document, only once, and not for a page with a URL.
  for (const frame of [popup, opener]) {
    assert.throws(() => renderer.navigateInitialDocument(frame, 'https://app.example/x'), TypeError);
  }
  const other = renderer.createFrame(renderer.createBrowser(undefined), { main: true });
  assert.throws(() => renderer.navigateInitialDocument(other, ''), TypeError);
});

test('released contexts can be collected: nothing of the runtime keeps them, their globals or their functions', async () => {
  const { renderer, browserId, frameId, contextId } = page();
  const live = () => renderer.liveContexts();
  // Something like a page: globals, native functions and objects. (No hot page function:
  // V8 would optimise it on another thread, and a job in flight keeps its context until
  // it is done.)
  const fill = 'globalThis.big = new Array(100000).fill(0); globalThis.text = "x".repeat(100000) + Math.random(); ' +
    'globalThis.fns = [probe.makeFunction("echo"), probe.makeAccessorObject()]; 0';
  renderer.eval(contextId, fill);
  await collectAllGarbage(live);
  assert.deepEqual(live(), { contexts: 1, v8Contexts: 1 });
  // Reloads, sub-frames, cached pages evicted, a browser closed: each leaves nothing.
  let context = contextId;
  let main = frameId;
  for (let i = 0; i < 20; ++i) {
    renderer.releaseContext(context);
    context = renderer.createContext(main);
    renderer.eval(context, fill);
    const sub = renderer.createFrame(browserId, { main: false, url: 'https://app.example/frame' });
    renderer.eval(renderer.createContext(sub), fill);
    const next = renderer.navigateMainFrame(main, `https://app.example/${i}`);
    renderer.evictFrame(main);
    main = next;
    context = renderer.createContext(main);
    renderer.eval(context, fill);
  }
  const other = renderer.createBrowser(undefined);
  renderer.eval(renderer.createContext(renderer.createFrame(other, { main: true, url: 'https://b.example/' })), fill);
  renderer.closeBrowser(other);
  assert.equal(live().v8Contexts > 1, true, 'made and released many');
  await collectAllGarbage(live);
  assert.deepEqual(live(), { contexts: 1, v8Contexts: 1 });
});

test('GetV8Context on a frame without a context creates it, announcing it inside the call', () => {
  const { renderer, frameId } = openPage(Renderer);
  renderer.message(frameId, 'probe.getContext', []);
  const [made] = renderer.takeSent().find((m) => m.name === 'probe.gotContext').args;
  assert.ok(made > 0);
  assert.deepEqual(eventLog(renderer, frameId),
    ['browserCreated 1 -', 'getContext before', `created ${made} ${frameId}`, 'getContext after']);
  // The page's context is that one: createContext answers it once, without a second event.
  assert.equal(renderer.createContext(frameId), made);
  assert.deepEqual(eventLog(renderer, frameId), []);
  // A context that exists is answered as it is.
  renderer.message(frameId, 'probe.getContext', []);
  assert.deepEqual(renderer.takeSent().find((m) => m.name === 'probe.gotContext').args, [made]);
  assert.deepEqual(eventLog(renderer, frameId), ['getContext before', 'getContext after']);
  // After that, createContext makes a new document's context again.
  const next = renderer.createContext(frameId);
  assert.notEqual(next, made);
  assert.deepEqual(eventLog(renderer, frameId), [`created ${next} ${frameId}`]);
});

test('OnContextCreated runs for every script world; GetV8Context answers the main world', () => {
  const { renderer, frameId, contextId } = page();
  eventLog(renderer, frameId);
  const isolated = renderer.createContext(frameId, { world: 1 });
  assert.deepEqual(eventLog(renderer, frameId), [`created ${isolated} ${frameId}`]);
  assert.deepEqual([renderer.eval(contextId, 'probe.isMainWorld()'), renderer.eval(isolated, 'probe.isMainWorld()')],
    [true, false]);
  // The worlds do not share globals.
  renderer.eval(isolated, 'globalThis.mine = 1');
  assert.equal(renderer.eval(contextId, 'typeof mine'), 'undefined');
  renderer.releaseContext(isolated);
  assert.deepEqual([renderer.contextValid(contextId), renderer.eval(contextId, 'probe.isMainWorld()')], [true, true]);
  // An isolated world of a frame with no main-world context yet leaves the main world alone.
  const bare = openPage(Renderer);
  eventLog(bare.renderer, bare.frameId);
  const alone = bare.renderer.createContext(bare.frameId, { world: 7 });
  assert.deepEqual(eventLog(bare.renderer, bare.frameId), [`created ${alone} ${bare.frameId}`]);
  assert.throws(() => renderer.createContext(frameId, { world: -1 }), TypeError);
});
