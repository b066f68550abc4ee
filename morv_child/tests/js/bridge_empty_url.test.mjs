// Main-frame documents whose URL is still empty when their context is created: the first
// document of a new browser (a popup before it navigates, a new view) and a page being
// reloaded. With an allowlist, an empty URL stands only for the page its browser last
// showed bridged: a popup's first document, which shares its opener's origin, never gets
// the bridge, so a refused page cannot reach the host through `popup.zelBridge`.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { hasBridge, withRenderer } from './bridge_helpers.mjs';

const app = ['https://app.example'];

// A browser with its main frame at `url` and that frame's first context.
function openBrowser(renderer, extraInfo, url) {
  const browser = renderer.createBrowser(extraInfo);
  const frame = renderer.createFrame(browser, { main: true, url });
  return { browser, frame, context: renderer.createContext(frame) };
}

// The frame's document is replaced in place, as a reload or the navigation away from a
// popup's first document replaces it: the old context goes, the new one comes at `url`.
function replaceDocument(renderer, page, url) {
  renderer.releaseContext(page.context);
  renderer.setUrl(page.frame, url);
  page.context = renderer.createContext(page.frame);
  return hasBridge(renderer, page.context);
}

test('a refused page in a fresh process opens a popup: neither its empty first document nor its page gets the bridge', () => {
  const cases = [
    // [name, the popup's extra information]
    ['the popup carries the list as well', { zel_allowlist: app }],
    ['the popup carries no extra information', undefined],
    ['the popup carries the routers only', { router_configs: [] }],
  ];
  for (const [name, popupExtraInfo] of cases) {
    withRenderer((renderer) => {
      const refused = openBrowser(renderer, { zel_allowlist: app }, 'https://other.example/refused.html');
      assert.equal(hasBridge(renderer, refused.context), false, name);
      // window.open: a new browser in the opener's process, whose first document reports
      // an empty URL and is created as soon as the opener looks into it.
      const popup = openBrowser(renderer, popupExtraInfo, '');
      assert.equal(hasBridge(renderer, popup.context), false, `${name}: the first document`);
      assert.equal(replaceDocument(renderer, popup, 'https://other.example/popup.html'), false,
        `${name}: the popup's page`);
      // Nor when the popup's page reloads with an empty URL.
      assert.equal(replaceDocument(renderer, popup, ''), false, `${name}: the popup's reload`);
    });
  }
});

test('an empty URL is bridged only as a page of a browser whose last page was bridged on an allowed URL', () => {
  const allowed = 'https://app.example/index.html';
  const refusedUrl = 'https://other.example/';
  const cases = [
    // [name, scene(renderer) -> whether the last document got the bridge, bridged]
    ['the reload of an allowed page, twice', (r) => {
      const page = openBrowser(r, { zel_allowlist: app }, allowed);
      assert.equal(hasBridge(r, page.context), true);
      assert.equal(replaceDocument(r, page, ''), true);
      return replaceDocument(r, page, '');
    }, true],
    ['a same-browser navigation of a bridged page to a document with an empty URL', (r) => {
      const page = openBrowser(r, { zel_allowlist: app }, allowed);
      const next = r.navigateMainFrame(page.frame, '');
      return hasBridge(r, r.createContext(next));
    }, true],
    ['the reload of a page the "ZEL_CONFIG" retry bridged', (r) => {
      const page = openBrowser(r, { zel_allowlist: ['https://third.example'] }, allowed);
      r.message(page.frame, 'ZEL_CONFIG', app);
      assert.equal(hasBridge(r, page.context), true);
      return replaceDocument(r, page, '');
    }, true],
    ['a page bridged under the empty list, reloaded once a list allows it', (r) => {
      const page = openBrowser(r, undefined, allowed);
      r.message(page.frame, 'ZEL_CONFIG', app);
      return replaceDocument(r, page, '');
    }, true],
    ['the reload of a refused page', (r) => {
      const page = openBrowser(r, { zel_allowlist: app }, refusedUrl);
      return replaceDocument(r, page, '');
    }, false],
    ['an allowed page, then a refused one in the same frame, then a reload', (r) => {
      const page = openBrowser(r, { zel_allowlist: app }, allowed);
      assert.equal(replaceDocument(r, page, refusedUrl), false);
      return replaceDocument(r, page, '');
    }, false],
    ['an allowed page, then a refused one in the back-forward cache\'s way, then its reload', (r) => {
      const page = openBrowser(r, { zel_allowlist: app }, allowed);
      const next = { frame: r.navigateMainFrame(page.frame, refusedUrl) };
      next.context = r.createContext(next.frame);
      return replaceDocument(r, next, '');
    }, false],
    ['a page bridged under the empty list, reloaded once a list refuses it', (r) => {
      const page = openBrowser(r, undefined, refusedUrl);
      assert.equal(hasBridge(r, page.context), true);
      r.message(page.frame, 'ZEL_CONFIG', app);
      return replaceDocument(r, page, '');
    }, false],
    ['an allowed page, reloaded after a list that no longer allows it', (r) => {
      const page = openBrowser(r, { zel_allowlist: app }, allowed);
      r.message(page.frame, 'ZEL_CONFIG', ['https://third.example']);
      return replaceDocument(r, page, '');
    }, false],
    ['a new view: the first document of a new browser in a fresh process', (r) =>
      hasBridge(r, openBrowser(r, { zel_allowlist: app }, '').context), false],
    ['a new browser\'s first document once the bridged browser has gone', (r) => {
      const page = openBrowser(r, { zel_allowlist: app }, allowed);
      r.releaseContext(page.context);
      return hasBridge(r, openBrowser(r, undefined, '').context);
    }, false],
    ['the empty list changes nothing: a new browser\'s first document is bridged', (r) =>
      hasBridge(r, openBrowser(r, undefined, '').context), true],
    ['the empty list changes nothing: the reload of a page bridged under it', (r) => {
      const page = openBrowser(r, { zel_allowlist: [] }, refusedUrl);
      return replaceDocument(r, page, '');
    }, true],
  ];
  for (const [name, scene, expected] of cases) {
    assert.equal(withRenderer(scene), expected, name);
  }
});

test('a popup of an allowed page: no bridge in its empty first document, the bridge once it navigates to an allowed URL', () => {
  const cases = [
    // [name, opens the popup's browser in (renderer) -> {browser, frame, context}, its page bridged]
    ['in a process of its own', (r) => openBrowser(r, { zel_allowlist: app }, ''), true],
    ['in its opener\'s process, the opener gone by then', (r) => {
      const opener = openBrowser(r, { zel_allowlist: app }, 'https://app.example/');
      assert.equal(hasBridge(r, opener.context), true);
      r.releaseContext(opener.context);
      return openBrowser(r, { zel_allowlist: app }, '');
    }, true],
    ['in its opener\'s process while the opener lives: one browser of the process has the bridge', (r) => {
      const opener = openBrowser(r, { zel_allowlist: app }, 'https://app.example/');
      assert.equal(hasBridge(r, opener.context), true);
      return openBrowser(r, { zel_allowlist: app }, '');
    }, false],
  ];
  for (const [name, open, pageBridged] of cases) {
    withRenderer((renderer) => {
      const popup = open(renderer);
      assert.equal(hasBridge(renderer, popup.context), false, `${name}: the first document`);
      assert.equal(replaceDocument(renderer, popup, 'https://app.example/popup.html'), pageBridged,
        `${name}: the popup's page`);
      // Its page reloads with an empty URL: the same answer as its page had.
      assert.equal(replaceDocument(renderer, popup, ''), pageBridged, `${name}: the page's reload`);
    });
  }
});
