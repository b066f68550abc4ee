// Functions of an installation that is no longer the live one (its page's context was
// released, or a new installation replaced it) are kept alive by whoever holds them, as
// in CEF. They send nothing, register nothing and never leave a request waiting: each
// call throws "ZelBridge: page is gone".
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  hasBridge, hostSends, kReply, kRequest, kText, pageLog, preparePage, sentBy, withRenderer,
} from './bridge_helpers.mjs';

const kPageGone = 'ZelBridge: page is gone';
const kFunctions = ['sendBinary', 'sendText', 'request', 'onBinary', 'onText', 'onRequest'];

// A process with the bridged browser's page and a popup's page (another browser, so no
// bridge) that kept the opener's six functions as `opener.<name>`.
function openerAndPopup(fn) {
  withRenderer((renderer) => {
    const extraInfo = { zel_allowlist: ['https://app.example'] };
    const main = renderer.createFrame(renderer.createBrowser(extraInfo), { main: true, url: 'https://app.example/' });
    const page = renderer.createContext(main);
    const popupFrame = renderer.createFrame(renderer.createBrowser(extraInfo), { main: true, url: 'https://app.example/popup' });
    const popup = renderer.createContext(popupFrame);
    assert.deepEqual([hasBridge(renderer, page), hasBridge(renderer, popup)], [true, false]);
    preparePage(renderer, popup);
    handOver(renderer, page, popup, 'opener');
    fn({ renderer, main, page, popup });
  });
}

// Gives page `to` the bridge functions of page `from` as the global object `name`.
function handOver(renderer, from, to, name) {
  const kept = {};
  renderer.expose(from, '__handOver', (n, f) => { kept[n] = f; });
  renderer.eval(from, `for (const n of ${JSON.stringify(kFunctions)}) __handOver(n, zelBridge[n]); 0`);
  renderer.eval(to, `globalThis.${name} = {}; 0`);
  for (const n of kFunctions) {
    renderer.expose(to, `__${name}_${n}`, kept[n]);
    renderer.eval(to, `${name}.${n} = __${name}_${n}; 0`);
  }
}

// What a call of `source` in `context` throws, or 'no throw'.
const thrown = (renderer, context, source) =>
  renderer.eval(context, `(() => { try { ${source}; return "no throw"; } catch (e) { return e.message; } })()`);

test('another window keeps the opener\'s functions: they work while its page lives, and are refused once it is gone', () => {
  openerAndPopup(({ renderer, main, page, popup }) => {
    // While the opener's page lives, its functions work from the popup: they send
    // through the opener's frame, and the request's promise settles.
    renderer.eval(popup, `
      opener.sendText("c", "while live");
      opener.request("q", "asks").then((v) => note("reply", v));
      0`);
    assert.deepEqual(sentBy(renderer), [[main, kText, 0, 'c', 'while live'], [main, kRequest, 1, 'q', 'asks']]);
    hostSends(renderer, main, kReply, 1, 'q', 'answered');
    assert.deepEqual(pageLog(renderer, popup), [['reply', 'answered']]);

    // The opener navigates to a page outside the allowlist: its context is released and
    // the new page gets no bridge.
    renderer.releaseContext(page);
    renderer.setUrl(main, 'https://evil.example/');
    const evil = renderer.createContext(main);
    assert.equal(hasBridge(renderer, evil), false);
    preparePage(renderer, evil);
    const calls = [
      ['sendText', 'opener.sendText("c", "after it went")'],
      ['sendBinary', 'opener.sendBinary("c", new ArrayBuffer(4))'],
      ['request', 'opener.request("q", "after it went").then((v) => note("reply", v), (e) => note("rejected", e.message))'],
      ['onText', 'opener.onText("c", (s) => note("late handler", s))'],
      ['onBinary', 'opener.onBinary("c", () => {})'],
      ['onRequest', 'opener.onRequest("r", () => "late answer")'],
      ['wrong arguments too', 'opener.sendText()'],
    ];
    for (const [name, source] of calls) {
      assert.equal(thrown(renderer, popup, source), kPageGone, name);
    }
    // Nothing was sent, and nothing registered reaches either page.
    hostSends(renderer, main, kText, 0, 'c', 'to the new page');
    hostSends(renderer, main, kRequest, 8, 'r', '');
    assert.deepEqual(sentBy(renderer), []);
    assert.deepEqual([pageLog(renderer, popup).length, pageLog(renderer, evil)], [1, []]);
  });
});

test('a replaced installation refuses its functions; the live one works', () => {
  const cases = [
    // [name, how the page goes away]
    ['its context was released', (r, ctx) => r.releaseContext(ctx)],
    ['its context became invalid and a new page was bridged over it', (r, ctx) => r.invalidateContext(ctx)],
  ];
  for (const [name, goAway] of cases) {
    withRenderer((renderer) => {
      const browser = renderer.createBrowser(undefined);
      const main = renderer.createFrame(browser, { main: true, url: 'https://app.example/' });
      const old = renderer.createContext(main);
      // A sub-frame of the page keeps the old page's functions.
      const sub = renderer.createFrame(browser, { main: false, url: 'https://app.example/frame' });
      const keeper = renderer.createContext(sub);
      handOver(renderer, old, keeper, 'old');
      goAway(renderer, old);
      const next = renderer.createContext(main);
      assert.equal(hasBridge(renderer, next), true, name);
      for (const n of kFunctions) {
        const args = n === 'sendBinary' ? '"c", new ArrayBuffer(1)' : n.startsWith('on') ? '"c", () => {}' : '"c", "x"';
        assert.equal(thrown(renderer, keeper, `old.${n}(${args})`), kPageGone, `${name}: ${n}`);
      }
      assert.deepEqual(sentBy(renderer), [], name);
      // The live page's own functions are untouched.
      renderer.eval(next, 'zelBridge.sendText("c", "live"); zelBridge.request("q", "live"); 0');
      assert.deepEqual(sentBy(renderer), [[main, kText, 0, 'c', 'live'], [main, kRequest, 1, 'q', 'live']], name);
    });
  }
});
