// Two live documents in one main frame's place: a page in the back-forward cache keeps its
// own installation (handlers, queues, pending requests) while the browser's next page gets
// the bridge, messages reach the document whose frame they are addressed to, and a release
// resets only its own document's installation.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  hasBridge, hostSends, kReply, kRequest, kText, pageLog, preparePage, sentBy, withRenderer,
} from './bridge_helpers.mjs';

// A browser whose first page is bridged and busy: a handler on "c", a page request (id 1)
// waiting for the host, and a host request on "w" whose promise holds a text behind it.
// Then the browser navigates: the first page goes into the cache, the second page's
// context is created.
function twoPages(fn, { secondUrl = 'https://app.example/two', allow } = {}) {
  withRenderer((renderer) => {
    const browser = renderer.createBrowser(allow ? { zel_allowlist: allow } : undefined);
    const first = renderer.createFrame(browser, { main: true, url: 'https://app.example/one' });
    const one = renderer.createContext(first);
    preparePage(renderer, one);
    renderer.eval(one, `
      zelBridge.onText("c", (s) => note("text", s));
      zelBridge.onRequest("w", () => new Promise((r) => { globalThis.finish = r; }));
      zelBridge.request("q", "from one").then((v) => note("reply", v), (e) => note("error", e.message));
      0`);
    hostSends(renderer, first, kRequest, 40, 'w', 'waits');
    hostSends(renderer, first, kText, 0, 'w', 'held for one');
    renderer.eval(one, 'zelBridge.onText("w", (s) => note("w text", s)); 0');
    assert.deepEqual(sentBy(renderer), [[first, kRequest, 1, 'q', 'from one']]);
    const second = renderer.navigateMainFrame(first, secondUrl);
    const two = renderer.createContext(second);
    fn({ renderer, browser, first, one, second, two });
  });
}

test('the next page of the same browser is bridged while the earlier one is cached; each keeps its own', () => {
  twoPages(({ renderer, browser, first, one, second, two }) => {
    assert.deepEqual([renderer.frameState(first), hasBridge(renderer, one), hasBridge(renderer, two)],
      ['cached', true, true]);
    preparePage(renderer, two);
    renderer.eval(two, `
      zelBridge.onText("c", (s) => note("text", s));
      zelBridge.onRequest("w", (s) => "two answers " + s);
      zelBridge.onText("w", (s) => note("w text", s));
      zelBridge.request("q", "from two").then((v) => note("reply", v));
      0`);
    // Ids come from the process's one counter; each request leaves through its own page's frame.
    assert.deepEqual(sentBy(renderer), [[second, kRequest, 3, 'q', 'from two']]);

    // Messages reach the document whose frame they are addressed to; a sub-frame of the
    // current page reaches the current page.
    const sub = renderer.createFrame(browser, { main: false, url: 'https://app.example/frame' });
    hostSends(renderer, first, kText, 0, 'c', 'for one');
    hostSends(renderer, second, kText, 0, 'c', 'for two');
    hostSends(renderer, sub, kText, 0, 'c', 'via the current page\'s sub-frame');
    // The second page's "w" is its own queue: not held behind the first page's waiting request.
    hostSends(renderer, second, kRequest, 41, 'w', 'q');
    hostSends(renderer, second, kText, 0, 'w', 'not held');
    // Each page request is answered in its own page; an answer sent to the other page's
    // frame finds nothing pending there.
    hostSends(renderer, first, kReply, 3, 'q', 'wrong page');
    hostSends(renderer, second, kReply, 3, 'q', 'for request 3');
    hostSends(renderer, second, kReply, 1, 'q', 'wrong page');
    hostSends(renderer, first, kReply, 1, 'q', 'for request 1');
    assert.deepEqual(pageLog(renderer, one), [['text', 'for one'], ['reply', 'for request 1']]);
    assert.deepEqual(pageLog(renderer, two), [
      ['text', 'for two'], ['text', 'via the current page\'s sub-frame'], ['w text', 'not held'],
      ['reply', 'for request 3']]);
    assert.deepEqual(sentBy(renderer), [[second, kReply, 41, 'w', 'two answers q']]);

    // The cached page's waiting request and the text held behind it are still there.
    renderer.eval(one, 'finish("one answers"); 0');
    assert.deepEqual(sentBy(renderer), [[first, kReply, 40, 'w', 'one answers']]);
    assert.deepEqual(pageLog(renderer, one).slice(2), [['w text', 'held for one']]);
  });
});

test('a restored page works again; a release or an eviction resets only its own page', () => {
  twoPages(({ renderer, browser, first, one, second, two }) => {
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

    // Back to the first page: it answers, receives and settles as before.
    renderer.restoreFrame(first);
    assert.deepEqual([renderer.frameState(first), renderer.frameState(second)], ['main', 'cached']);
    const sub = renderer.createFrame(browser, { main: false, url: 'https://app.example/frame' });
    hostSends(renderer, sub, kText, 0, 'c', 'via the restored page\'s sub-frame');
    hostSends(renderer, first, kReply, 1, 'q', 'for request 1');
    renderer.eval(one, 'finish("one answers"); 0');
    assert.deepEqual(sentBy(renderer), [[first, kReply, 40, 'w', 'one answers']]);
    assert.deepEqual(pageLog(renderer, one), [
      ['text', 'via the restored page\'s sub-frame'], ['reply', 'for request 1'], ['w text', 'held for one']]);
    assert.deepEqual(pageLog(renderer, reloaded), []);

    // Evicting the now cached second page resets its installation alone.
    renderer.evictFrame(second);
    hostSends(renderer, first, kText, 0, 'c', 'still bridged');
    assert.deepEqual(pageLog(renderer, one).slice(3), [['text', 'still bridged']]);
    // The first page's functions still send, through its own frame.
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
    renderer.navigateMainFrame(second, 'https://app.example/three');
    renderer.evictFrame(first);
    renderer.releaseContext(otherNext);
    assert.equal(hasBridge(renderer, renderer.createContext(other)), true);
  });
});

test('a next page the list refuses gets no bridge, and what is addressed to it never reaches the cached page', () => {
  twoPages(({ renderer, first, one, second, two }) => {
    assert.deepEqual([hasBridge(renderer, one), hasBridge(renderer, two)], [true, false]);
    hostSends(renderer, second, kText, 0, 'c', 'for the refused page');
    hostSends(renderer, second, kRequest, 7, 'c', 'for the refused page');
    assert.deepEqual(pageLog(renderer, one), []);
    assert.deepEqual(sentBy(renderer), []);
    // A list that admits it bridges it, and the cached page keeps its own bridge.
    renderer.message(second, 'ZEL_CONFIG', ['https://app.example', 'https://elsewhere.example']);
    assert.deepEqual([hasBridge(renderer, one), hasBridge(renderer, two)], [true, true]);
    hostSends(renderer, first, kText, 0, 'c', 'for one');
    assert.deepEqual(pageLog(renderer, one), [['text', 'for one']]);
  }, { secondUrl: 'https://elsewhere.example/', allow: ['https://app.example'] });
});
