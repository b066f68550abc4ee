// When the last browser of a renderer process is destroyed, the application object lets go
// of what it holds of V8 and of CEF's browsers (contexts, bridges, the routers' state),
// rather than keeping it until after CefExecuteProcess returns. What configures the process
// (router configurations, the allowlist) stays for a browser that comes later.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { collectAllGarbage } from '../../../cef_standin/js/renderer.mjs';
import {
  Renderer, hasBridge, hostSends, kText, pageLog, preparePage, withRenderer,
} from './bridge_helpers.mjs';
import { config } from './renderer.mjs';

const routers = { router_configs: [config('hostQuery', 'hostQueryCancel')], zel_allowlist: ['https://app.example'] };

// A bridged page of its own browser whose context dies without a release event (as when a
// renderer goes down): the bridge and the router still hold it.
function pageThatDiesSilently(renderer) {
  const browser = renderer.createBrowser(routers);
  const frame = renderer.createFrame(browser, { main: true, url: 'https://app.example/' });
  const context = renderer.createContext(frame);
  assert.equal(hasBridge(renderer, context), true);
  renderer.invalidateContext(context);
  return browser;
}

test('the last browser destroyed: contexts, bridges and routers\' state are let go; configuration stays', async () => {
  const renderer = new Renderer();
  try {
    const live = () => renderer.liveContexts();
    const dying = pageThatDiesSilently(renderer);
    // Another browser is alive: closing the first lets go of nothing yet.
    const other = renderer.createBrowser(undefined);
    const otherFrame = renderer.createFrame(other, { main: true, url: 'https://elsewhere.example/' });
    const otherContext = renderer.createContext(otherFrame);
    renderer.closeBrowser(dying);
    await collectAllGarbage(live);
    assert.deepEqual(live(), { contexts: 2, v8Contexts: 2 });
    const destroyed = () => renderer.routerLog().filter((e) => e.event === 'destroyed').map((e) => e.router);
    assert.deepEqual(destroyed(), []);

    renderer.closeBrowser(other);
    await collectAllGarbage(live);
    assert.deepEqual(live(), { contexts: 0, v8Contexts: 0 });
    assert.deepEqual(destroyed(), ['hostQuery']);
    void otherContext;

    // A browser that comes later to this process has the routers and the list it had.
    const later = renderer.createFrame(renderer.createBrowser(undefined), { main: true, url: 'https://app.example/' });
    const page = renderer.createContext(later);
    assert.deepEqual(renderer.eval(page, '[typeof hostQuery, typeof zelBridge]'), ['function', 'object']);
    const refused = renderer.createFrame(renderer.createBrowser(undefined), { main: true, url: 'https://evil.example/' });
    assert.equal(hasBridge(renderer, renderer.createContext(refused)), false);
  } finally {
    renderer.dispose();
  }
});

test('a cached page\'s browser object destroyed lets go of nothing of the pages that stay', () => {
  withRenderer((renderer) => {
    const browser = renderer.createBrowser(routers);
    const first = renderer.createFrame(browser, { main: true, url: 'https://app.example/one' });
    renderer.createContext(first);
    const second = renderer.navigateMainFrame(first, 'https://app.example/two');
    const two = renderer.createContext(second);
    preparePage(renderer, two);
    renderer.eval(two, 'zelBridge.onText("c", (s) => note(s)); 0');
    renderer.evictFrame(first);
    hostSends(renderer, second, kText, 0, 'c', 'still bridged');
    assert.deepEqual(pageLog(renderer, two), [['still bridged']]);
    assert.equal(renderer.eval(two, 'typeof hostQuery'), 'function');
  });
});
