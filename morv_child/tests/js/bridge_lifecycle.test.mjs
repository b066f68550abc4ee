// When a context gets the bridge and when the bridge state is reset: sub-frames, a second
// browser, reloads, the retry on "ZEL_CONFIG", and release with work outstanding. Contexts
// whose URL is empty: bridge_empty_url.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  Renderer, answers, collectGarbage, hasBridge, hostSends, kReply, kRequest, kText, pageLog,
  preparePage, sentZel,
} from './bridge_helpers.mjs';

function process() {
  const renderer = new Renderer();
  const browser = renderer.createBrowser(undefined);
  const main = renderer.createFrame(browser, { main: true, url: 'https://app.example/' });
  return { renderer, browser, main };
}

function within(fn) {
  const p = process();
  try {
    fn(p);
  } finally {
    collectGarbage();
    p.renderer.dispose();
  }
}

test('sub-frames never get the bridge and do not change the bridge state', () => {
  within(({ renderer, browser, main }) => {
    const sub = renderer.createFrame(browser, { main: false, url: 'https://app.example/frame' });
    const subBefore = renderer.createContext(sub);
    assert.equal(hasBridge(renderer, subBefore), false);
    const page = renderer.createContext(main);
    assert.equal(hasBridge(renderer, page), true);
    const subAfter = renderer.createContext(sub);
    assert.equal(hasBridge(renderer, subAfter), false);
    renderer.releaseContext(subAfter);
    // The bridge is still recorded: its handlers still receive.
    preparePage(renderer, page);
    renderer.eval(page, 'zelBridge.onText("c", (t) => note(t)); 0');
    hostSends(renderer, main, kText, 0, 'c', 'to the main frame');
    assert.deepEqual(pageLog(renderer, page), [['to the main frame']]);
  });
});

test('a second browser in the process gets no bridge while the first is valid', () => {
  within(({ renderer, main }) => {
    const first = renderer.createContext(main);
    const other = renderer.createFrame(renderer.createBrowser(undefined), { main: true, url: 'https://app.example/' });
    const second = renderer.createContext(other);
    assert.deepEqual([hasBridge(renderer, first), hasBridge(renderer, second)], [true, false]);
    // Once the first is released, the next main-frame context is bridged.
    renderer.releaseContext(first);
    const third = renderer.createContext(other);
    assert.equal(hasBridge(renderer, third), true);
  });
});

test('a recorded context that became invalid without a release is replaced', () => {
  within(({ renderer, main }) => {
    const first = renderer.createContext(main);
    renderer.invalidateContext(first);
    const second = renderer.createContext(main);
    assert.equal(hasBridge(renderer, second), true);
  });
});

test('the retry on "ZEL_CONFIG" bridges a refused page without a reload', () => {
  const allowApp = ['https://app.example'];
  const cases = [
    // [name, first list, setup(renderer, ids) before the retry, retry list, bridged after]
    ['allowed by the new list', ['https://other.example'], null, allowApp, true],
    ['still not allowed', ['https://other.example'], null, ['https://third.example'], false],
    ['an empty new list allows nothing here', ['https://other.example'], null, [], false],
    ['the context is no longer valid', ['https://other.example'], (r, ids) => r.invalidateContext(ids.context), allowApp, false],
    ['addressed to a sub-frame', ['https://other.example'], (r, ids) => { ids.target = ids.sub; }, allowApp, false],
  ];
  for (const [name, first, setup, retry, expected] of cases) {
    within(({ renderer, browser, main }) => {
      const sub = renderer.createFrame(browser, { main: false, url: 'https://app.example/' });
      renderer.message(main, 'ZEL_CONFIG', first);
      const context = renderer.createContext(main);
      assert.equal(hasBridge(renderer, context), false, name);
      const ids = { main, sub, context, target: main };
      if (setup) setup(renderer, ids);
      assert.equal(renderer.message(ids.target, 'ZEL_CONFIG', retry), true, name);
      if (renderer.contextValid(context)) assert.equal(hasBridge(renderer, context), expected, name);
    });
  }
});

test('the retry does not install over a recorded bridge, valid or not', () => {
  within(({ renderer, browser, main }) => {
    const page = renderer.createContext(main);  // bridged (empty list)
    const other = renderer.createFrame(renderer.createBrowser(undefined), { main: true, url: 'https://app.example/' });
    const second = renderer.createContext(other);
    renderer.invalidateContext(page);
    renderer.message(other, 'ZEL_CONFIG', ['https://app.example']);
    assert.equal(hasBridge(renderer, second), false);
    void browser;
  });
});

test('a "ZEL_CONFIG" with no arguments: the next context is bridged, the retry is not', () => {
  within(({ renderer, main }) => {
    renderer.message(main, 'ZEL_CONFIG', ['https://other.example']);
    const refused = renderer.createContext(main);
    renderer.message(main, 'ZEL_CONFIG', []);
    assert.equal(hasBridge(renderer, refused), false);
    renderer.releaseContext(refused);
    assert.equal(hasBridge(renderer, renderer.createContext(main)), true);
  });
});

test('release with outstanding requests: promises never settle, tables and queues are emptied', () => {
  within(({ renderer, main }) => {
    const page = renderer.createContext(main);
    preparePage(renderer, page);
    renderer.eval(page, `
      zelBridge.request("db", "q").then((v) => note("settled", v), (e) => note("rejected", e.message));
      zelBridge.onText("t", (s) => note("text", s));
      zelBridge.onRequest("r", () => new Promise(() => {}));
      0`);
    assert.deepEqual(sentZel(renderer).map((m) => m.id), [1]);
    hostSends(renderer, main, kRequest, 40, 'r', 'waits');
    hostSends(renderer, main, kText, 0, 'r', 'held behind it');
    renderer.releaseContext(page);
    // The old page's answer finds nothing; the host request got no answer.
    hostSends(renderer, main, kReply, 1, 'db', 'late');
    assert.deepEqual(answers(renderer), []);
    const next = renderer.createContext(main);
    preparePage(renderer, next);
    renderer.eval(next, 'zelBridge.onText("r", (s) => note("text", s)); 0');
    // The channel that waited is idle again: a text is delivered at once.
    hostSends(renderer, main, kText, 0, 'r', 'fresh');
    // Registrations of the old page are gone.
    hostSends(renderer, main, kText, 0, 't', 'to the old handler');
    hostSends(renderer, main, kRequest, 41, 'r', '');
    assert.deepEqual(pageLog(renderer, next), [['text', 'fresh']]);
    assert.deepEqual(answers(renderer), [[4, 41, 'r', 'NO_HANDLER:r']]);
  });
});

test('a new installation over a recorded, invalid bridge resets it first', () => {
  within(({ renderer, main }) => {
    const old = renderer.createContext(main);
    renderer.eval(old, `
      zelBridge.onRequest("r", () => new Promise(() => {}));
      zelBridge.request("db", "q");
      0`);
    sentZel(renderer);
    hostSends(renderer, main, kRequest, 7, 'r', 'waits forever');
    // The old context dies without a release event; a new page loads.
    renderer.invalidateContext(old);
    const page = renderer.createContext(main);
    preparePage(renderer, page);
    renderer.eval(page, `
      zelBridge.onText("r", (s) => note("text", s));
      zelBridge.onRequest("r", (s) => "answer " + s);
      0`);
    hostSends(renderer, main, kText, 0, 'r', 'not held');
    hostSends(renderer, main, kRequest, 8, 'r', 'new');
    assert.deepEqual(pageLog(renderer, page), [['text', 'not held']]);
    assert.deepEqual(answers(renderer), [[kReply, 8, 'r', 'answer new']]);
    // The old page's pending request was dropped with it.
    hostSends(renderer, main, kReply, 1, 'db', 'late');
    assert.deepEqual(answers(renderer), []);
  });
});

test('an installation into a context that cannot be entered is still recorded and released', () => {
  within(({ renderer, main }) => {
    renderer.failNext('enter');
    const page = renderer.createContext(main);
    const other = renderer.createFrame(renderer.createBrowser(undefined), { main: true, url: 'https://app.example/' });
    // Recorded: a second main-frame context gets no bridge.
    assert.equal(hasBridge(renderer, renderer.createContext(other)), false);
    renderer.releaseContext(page);
    assert.equal(hasBridge(renderer, renderer.createContext(main)), true);
  });
});

test('releasing a context that is not the bridged one changes nothing', () => {
  within(({ renderer, main }) => {
    const page = renderer.createContext(main);
    preparePage(renderer, page);
    renderer.eval(page, 'zelBridge.onText("t", (s) => note(s)); 0');
    const other = renderer.createFrame(renderer.createBrowser(undefined), { main: true, url: 'https://app.example/' });
    renderer.releaseContext(renderer.createContext(other));
    hostSends(renderer, main, kText, 0, 't', 'still here');
    assert.deepEqual(pageLog(renderer, page), [['still here']]);
  });
});

// The contexts of a frame that hold the bridge.
const bridgedContexts = (renderer, frame) =>
  renderer.contextsOf(frame).filter((c) => renderer.contextValid(c) && hasBridge(renderer, c));

test('"ZEL_CONFIG" to a main frame without a context: the list decides, and the page is bridged once', () => {
  const cases = [
    // [name, frame URL, list, bridged]
    ['an allowed URL', 'https://app.example/', ['https://app.example'], true],
    ['a refused URL', 'https://other.example/', ['https://app.example'], false],
    ['an empty list allows nothing here', 'https://app.example/', [], false],
    ['an empty URL (a new window\'s first document) is not allowed here', '', ['https://app.example'], false],
  ];
  for (const [name, url, list, bridged] of cases) {
    within(({ renderer }) => {
      // A browser of its own: a main frame's URL is empty only from the start.
      const main = renderer.createFrame(renderer.createBrowser(undefined), { main: true, url });
      collectGarbage();
      const functionsBefore = Renderer.liveNativeData().functions;
      renderer.message(main, 'ZEL_CONFIG', list);
      // One installation makes the six page functions, once.
      assert.equal(Renderer.liveNativeData().functions - functionsBefore, bridged ? 6 : 0, name);
      assert.equal(bridgedContexts(renderer, main).length, bridged ? 1 : 0, name);
      if (!bridged) return;
      // The page's context is the one made for the retry; the bridge in it is the one
      // the bridge delivers to.
      const [page] = renderer.contextsOf(main);
      assert.equal(renderer.createContext(main), page, name);
      preparePage(renderer, page);
      renderer.eval(page, 'zelBridge.onText("c", (s) => note(s)); zelBridge.onRequest("r", (s) => "re " + s); 0');
      hostSends(renderer, main, kText, 0, 'c', 'delivered');
      hostSends(renderer, main, kRequest, 9, 'r', 'q');
      assert.deepEqual(pageLog(renderer, page), [['delivered']], name);
      assert.deepEqual(answers(renderer), [[kReply, 9, 'r', 're q']], name);
    });
  }
});

test('only the page\'s main world gets the bridge; isolated worlds of the main frame never do', () => {
  within(({ renderer, main }) => {
    // An isolated world before the main world: asking the frame for its page's context
    // makes the main world, which is bridged; the isolated world is not.
    const isolated = renderer.createContext(main, { world: 1 });
    assert.equal(hasBridge(renderer, isolated), false);
    const page = renderer.createContext(main);
    assert.equal(hasBridge(renderer, page), true);
    // Releasing the isolated world leaves the page's bridge alone.
    renderer.releaseContext(isolated);
    preparePage(renderer, page);
    renderer.eval(page, 'zelBridge.onText("c", (s) => note(s)); 0');
    hostSends(renderer, main, kText, 0, 'c', 'to the main world');
    assert.deepEqual(pageLog(renderer, page), [['to the main world']]);
    // With the page's context gone, a new isolated world still gets nothing.
    renderer.releaseContext(page);
    const later = renderer.createContext(main, { world: 2 });
    assert.equal(hasBridge(renderer, later), false);
    assert.equal(hasBridge(renderer, renderer.createContext(main)), true);
  });
  within(({ renderer, main }) => {
    // A refused page, then a list that allows it: the retry bridges the main world, not
    // an isolated world made meanwhile.
    renderer.message(main, 'ZEL_CONFIG', ['https://other.example']);
    const page = renderer.createContext(main);
    const isolated = renderer.createContext(main, { world: 3 });
    renderer.message(main, 'ZEL_CONFIG', ['https://app.example']);
    assert.deepEqual([hasBridge(renderer, page), hasBridge(renderer, isolated)], [true, false]);
  });
});
