// Pages of one browser in the back-forward cache, as CEF 143 has them: each page has its
// own browser object and its own installation (handlers, queues, pending requests); the
// browser process drops what is sent to a cached page's main frame (its sub-frames still
// receive), and what the page sends while it enters the cache waits until it is restored.
// A message reaches only the page whose main frame it is addressed to.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  hasBridge, hostSends, kReply, kRequest, kText, pageLog, preparePage, sentBy, withRenderer,
} from './bridge_helpers.mjs';

// A browser whose first page is bridged and busy: a handler on "c", a page request (id 1)
// waiting for the host, and a host request on "w" whose promise holds a text behind it.
// Its handlers report to `seen` (a function of the test's, so nothing has to run in the
// page once it is cached: running its code would evict it). Then the browser navigates:
// the first page goes into the cache (saying goodbye from its "pagehide"), the second
// page's context is created.
function twoPages(fn, { secondUrl = 'https://app.example/two', allow } = {}) {
  withRenderer((renderer) => {
    const seen = [];
    const browser = renderer.createBrowser(allow ? { zel_allowlist: allow } : undefined);
    const first = renderer.createFrame(browser, { main: true, url: 'https://app.example/one' });
    const one = renderer.createContext(first);
    renderer.expose(one, 'seen', (...what) => { seen.push(what); });
    renderer.eval(one, `
      zelBridge.onText("c", (s) => seen("text", s));
      zelBridge.onRequest("w", () => new Promise((r) => { globalThis.finish = r; }));
      zelBridge.onRequest("c", (s) => "one answers " + s);
      zelBridge.request("q", "from one").then((v) => seen("reply", v), (e) => seen("error", e.message));
      globalThis.onpagehide = () => zelBridge.sendText("bye", "one is hidden");
      0`);
    hostSends(renderer, first, kRequest, 40, 'w', 'waits');
    hostSends(renderer, first, kText, 0, 'w', 'held for one');
    renderer.eval(one, 'zelBridge.onText("w", (s) => seen("w text", s)); 0');
    assert.deepEqual(sentBy(renderer), [[first, kRequest, 1, 'q', 'from one']]);
    const second = renderer.navigateMainFrame(first, secondUrl);
    const two = renderer.createContext(second);
    fn({ renderer, browser, first, one, second, two, seen });
  });
}

test('the next page of the same browser is bridged while the earlier one is cached, and the cached page keeps its own', () => {
  twoPages(({ renderer, browser, first, one, second, two, seen }) => {
    assert.deepEqual([renderer.frameState(first), hasBridge(renderer, two)], ['cached', true]);
    preparePage(renderer, two);
    renderer.eval(two, `
      zelBridge.onText("c", (s) => note("text", s));
      zelBridge.onRequest("w", (s) => "two answers " + s);
      zelBridge.onText("w", (s) => note("w text", s));
      zelBridge.request("q", "from two").then((v) => note("reply", v));
      0`);
    // Ids come from the process's one counter; the cached page's goodbye waits in its frame.
    assert.deepEqual(sentBy(renderer), [[second, kRequest, 3, 'q', 'from two']]);

    // The second page's own messages. Its "w" is its own queue, not held behind the first
    // page's waiting request.
    hostSends(renderer, second, kText, 0, 'c', 'for two');
    hostSends(renderer, second, kRequest, 41, 'w', 'q');
    hostSends(renderer, second, kText, 0, 'w', 'not held');
    // An answer sent to the other page's frame finds nothing pending there.
    hostSends(renderer, second, kReply, 1, 'q', 'wrong page');
    hostSends(renderer, second, kReply, 3, 'q', 'for request 3');
    assert.deepEqual(pageLog(renderer, two), [
      ['text', 'for two'], ['w text', 'not held'], ['reply', 'for request 3']]);
    assert.deepEqual(sentBy(renderer), [[second, kReply, 41, 'w', 'two answers q']]);
    assert.deepEqual(seen, []);

    // Back to the first page: its goodbye goes out, and it answers, receives and settles as
    // before; its waiting request and the text held behind it are still there.
    renderer.restoreFrame(first);
    assert.deepEqual(sentBy(renderer), [[first, kText, 0, 'bye', 'one is hidden']]);
    hostSends(renderer, first, kText, 0, 'c', 'for one');
    hostSends(renderer, first, kReply, 1, 'q', 'for request 1');
    renderer.eval(one, 'finish("one answers"); 0');
    assert.deepEqual(sentBy(renderer), [[first, kReply, 40, 'w', 'one answers']]);
    assert.deepEqual(seen, [['text', 'for one'], ['reply', 'for request 1'], ['w text', 'held for one']]);
  });
});

test('a message reaches only the page it is addressed to: one for a frame without its own installation is dropped', () => {
  const cases = [
    // [name, the frame to address (scene) -> frame id]
    ['the current page, which the list refuses, while a bridged page is cached',
      ({ second }) => second],
    ['a sub-frame of that refused page', ({ renderer, browser }) =>
      renderer.createFrame(browser, { main: false, url: 'https://app.example/frame' })],
    ['a frame of another browser of the process', ({ renderer }) => {
      const other = renderer.createFrame(renderer.createBrowser(undefined), { main: true, url: 'https://app.example/' });
      renderer.createContext(other);
      return other;
    }],
  ];
  for (const [name, target] of cases) {
    twoPages((scene) => {
      const { renderer, first, two, seen } = scene;
      assert.equal(hasBridge(renderer, two), false, name);
      const frame = target(scene);
      hostSends(renderer, frame, kText, 0, 'c', 'not for the cached page');
      hostSends(renderer, frame, kRequest, 7, 'c', 'not for the cached page');
      // Nothing reached the cached page (its code would have run, and Chromium would have
      // evicted it), and nothing was answered.
      assert.deepEqual([seen, renderer.frameState(first), sentBy(renderer)], [[], 'cached', []], name);
    }, { secondUrl: 'https://elsewhere.example/', allow: ['https://app.example'] });
  }
});

test('only a bridged page\'s main frame reaches its bridge: its sub-frames and another browser\'s frames reach nothing', () => {
  withRenderer((renderer) => {
    const browser = renderer.createBrowser(undefined);
    const main = renderer.createFrame(browser, { main: true, url: 'https://app.example/' });
    const page = renderer.createContext(main);
    preparePage(renderer, page);
    renderer.eval(page, `
      zelBridge.onText("c", (s) => note(s));
      zelBridge.onRequest("c", (s) => "answered " + s);
      0`);
    const sub = renderer.createFrame(browser, { main: false, url: 'https://app.example/frame' });
    renderer.createContext(sub);
    const otherBrowser = renderer.createBrowser(undefined);
    const other = renderer.createFrame(otherBrowser, { main: true, url: 'https://app.example/' });
    const otherSub = renderer.createFrame(otherBrowser, { main: false, url: 'https://app.example/frame' });
    assert.equal(hasBridge(renderer, renderer.createContext(other)), false);
    for (const frame of [sub, other, otherSub]) {
      hostSends(renderer, frame, kText, 0, 'c', `to frame ${frame}`);
      hostSends(renderer, frame, kRequest, 9, 'c', `to frame ${frame}`);
    }
    assert.deepEqual([pageLog(renderer, page), sentBy(renderer)], [[], []]);
    // Addressed to the main frame, the same messages arrive.
    hostSends(renderer, main, kText, 0, 'c', 'to the main frame');
    hostSends(renderer, main, kRequest, 9, 'c', 'to the main frame');
    assert.deepEqual(pageLog(renderer, page), [['to the main frame']]);
    assert.deepEqual(sentBy(renderer), [[main, kReply, 9, 'c', 'answered to the main frame']]);
  });
});

test('a host message to a cached page\'s sub-frame runs no page code and leaves the page cached', () => {
  // CEF's browser process still routes to a cached page's sub-frames, and the renderer
  // cannot tell that their page is cached: delivering would run the cached page's
  // handlers, which makes Chromium evict it, and send answers it may never get out.
  twoPages(({ renderer, browser, first, second, seen }) => {
    renderer.restoreFrame(first);
    sentBy(renderer);
    const sub = renderer.createFrame(browser, { main: false, url: 'https://app.example/frame' });
    renderer.createContext(sub);
    renderer.restoreFrame(second);
    assert.deepEqual([renderer.frameState(first), renderer.frameState(sub)], ['cached', 'sub']);
    for (const [kind, id, channel] of [[kText, 0, 'c'], [kRequest, 43, 'c'], [kReply, 1, 'q']]) {
      hostSends(renderer, sub, kind, id, channel, 'to the cached page\'s sub-frame');
    }
    assert.deepEqual([seen, renderer.frameState(first), sentBy(renderer)], [[], 'cached', []]);
    assert.deepEqual(renderer.takeLog(), []);
    // Restored, the page is as it was: its request 1 still waits, and answers.
    renderer.restoreFrame(first);
    sentBy(renderer);
    hostSends(renderer, first, kReply, 1, 'q', 'to the main frame');
    assert.deepEqual(seen, [['reply', 'to the main frame']]);
  });
});

test('the host\'s answers to a cached page are lost; after the restore a resent answer settles', () => {
  twoPages(({ renderer, first, one, seen }) => {
    // The host answers page request 1 and asks the page something while it is cached: the
    // browser process drops both (CEF logs them).
    hostSends(renderer, first, kReply, 1, 'q', 'while cached');
    hostSends(renderer, first, kRequest, 42, 'c', 'while cached');
    assert.deepEqual(renderer.takeLog().length, 2);
    renderer.restoreFrame(first);
    assert.deepEqual(sentBy(renderer), [[first, kText, 0, 'bye', 'one is hidden']]);
    assert.deepEqual(seen, []);
    // Told of the restore (the frame attached again), the host sends again what it sent
    // meanwhile: the request still waits for its answer.
    hostSends(renderer, first, kReply, 1, 'q', 'resent');
    hostSends(renderer, first, kRequest, 42, 'c', 'again');
    assert.deepEqual(seen, [['reply', 'resent']]);
    assert.deepEqual(sentBy(renderer), [[first, kReply, 42, 'c', 'one answers again']]);
    void one;
  });
});

test('a restored page works again; a release or an eviction resets only its own page', () => {
  twoPages(({ renderer, first, one, second, two, seen }) => {
    preparePage(renderer, two);
    renderer.eval(two, 'zelBridge.onText("c", (s) => note("text", s)); zelBridge.request("q", "two"); 0');
    sentBy(renderer);
    // The second page reloads while the first is cached: only its own installation goes.
    renderer.releaseContext(two);
    hostSends(renderer, second, kReply, 3, 'q', 'late for the released page');
    const reloaded = renderer.createContext(second);
    assert.equal(hasBridge(renderer, reloaded), true);
    preparePage(renderer, reloaded);
    renderer.eval(reloaded, 'zelBridge.onText("c", (s) => note("text", s)); 0');

    renderer.restoreFrame(first);
    assert.deepEqual([renderer.frameState(first), renderer.frameState(second)], ['main', 'cached']);
    sentBy(renderer);
    hostSends(renderer, first, kReply, 1, 'q', 'for request 1');
    assert.deepEqual(seen, [['reply', 'for request 1']]);

    // Evicting the now cached second page resets its installation alone.
    renderer.evictFrame(second);
    hostSends(renderer, first, kText, 0, 'c', 'still bridged');
    assert.deepEqual(seen.slice(1), [['text', 'still bridged']]);
    renderer.eval(one, 'zelBridge.sendText("c", "from one"); 0');
    assert.deepEqual(sentBy(renderer), [[first, kText, 0, 'c', 'from one']]);
  });
});

test('another browser in the process still gets no bridge while a page of the bridged browser is recorded', () => {
  twoPages(({ renderer, first, second, two }) => {
    const other = renderer.createFrame(renderer.createBrowser(undefined), { main: true, url: 'https://app.example/' });
    assert.equal(hasBridge(renderer, renderer.createContext(other)), false);
    // Not while only the cached page is left either.
    renderer.releaseContext(two);
    const otherNext = renderer.createContext(other);
    assert.equal(hasBridge(renderer, otherNext), false);
    // Once the cached page is evicted too, the next context of the other browser is bridged.
    renderer.createContext(second);
    renderer.navigateMainFrame(second, 'https://app.example/three');
    renderer.evictFrame(first);
    renderer.evictFrame(second);
    renderer.releaseContext(otherNext);
    assert.equal(hasBridge(renderer, renderer.createContext(other)), true);
  });
});

test('a next page the list refuses gets no bridge until a list admits it; the cached page keeps its own', () => {
  twoPages(({ renderer, first, second, two, seen }) => {
    assert.equal(hasBridge(renderer, two), false);
    renderer.message(second, 'ZEL_CONFIG', ['https://app.example', 'https://elsewhere.example']);
    assert.equal(hasBridge(renderer, two), true);
    renderer.restoreFrame(first);
    hostSends(renderer, first, kText, 0, 'c', 'for one');
    assert.deepEqual(seen, [['text', 'for one']]);
  }, { secondUrl: 'https://elsewhere.example/', allow: ['https://app.example'] });
});
