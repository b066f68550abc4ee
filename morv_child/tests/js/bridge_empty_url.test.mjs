// Main-frame documents and their URLs as CEF 143 reports them: a URL is empty only in a new
// window's first document (a popup before it navigates, a new view); reloads, reloads after
// a renderer crash and history navigations report the page's URL. With an allowlist an
// empty URL gets no bridge, whatever the browser showed before: a popup's first document
// shares its opener's origin, so a refused opener must not reach the host through
// `popup.zelBridge`.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { hasBridge, withRenderer } from './bridge_helpers.mjs';

const app = ['https://app.example'];
const allowedUrl = 'https://app.example/index.html';
const refusedUrl = 'https://other.example/';

// A browser with its main frame at `url` ('' for a new window's first document) and that
// frame's first context.
function openBrowser(renderer, extraInfo, url) {
  const browser = renderer.createBrowser(extraInfo);
  const frame = renderer.createFrame(browser, { main: true, url });
  return { browser, frame, context: renderer.createContext(frame) };
}

// A reload, or a navigation that replaces the frame's document: the old context goes, the
// new one comes at the frame's URL (set first when the navigation changes it).
function newDocument(renderer, page, url) {
  renderer.releaseContext(page.context);
  if (url !== undefined) renderer.setUrl(page.frame, url);
  page.context = renderer.createContext(page.frame);
  return hasBridge(renderer, page.context);
}

test('a new window\'s first document gets no bridge under an allowlist, whatever its browser or its opener', () => {
  const cases = [
    // [name, scene(renderer) -> the first document's context, bridged]
    ['a popup of a refused page, carrying the list', (r) => {
      openBrowser(r, { zel_allowlist: app }, 'https://other.example/refused.html');
      return openBrowser(r, { zel_allowlist: app }, '').context;
    }, false],
    ['a popup of a refused page, without extra information', (r) => {
      openBrowser(r, { zel_allowlist: app }, 'https://other.example/refused.html');
      return openBrowser(r, undefined, '').context;
    }, false],
    ['a popup of an allowed page whose page has gone', (r) => {
      const opener = openBrowser(r, { zel_allowlist: app }, allowedUrl);
      r.releaseContext(opener.context);
      return openBrowser(r, { zel_allowlist: app }, '').context;
    }, false],
    ['a new view in a fresh process', (r) => openBrowser(r, { zel_allowlist: app }, '').context, false],
    ['the empty list changes nothing: it admits every page', (r) => openBrowser(r, undefined, '').context, true],
  ];
  for (const [name, scene, expected] of cases) {
    assert.equal(withRenderer((r) => hasBridge(r, scene(r))), expected, name);
  }
});

test('reloads report their URL: the list decides again, as for any page', () => {
  const cases = [
    // [name, scene(renderer) -> whether the last document got the bridge, bridged]
    ['the reload of an allowed page, twice', (r) => {
      const page = openBrowser(r, { zel_allowlist: app }, allowedUrl);
      assert.equal(newDocument(r, page), true);
      return newDocument(r, page);
    }, true],
    ['the reload of a refused page', (r) => newDocument(r, openBrowser(r, { zel_allowlist: app }, refusedUrl)), false],
    ['an allowed page, then a refused one in the same frame, then its reload', (r) => {
      const page = openBrowser(r, { zel_allowlist: app }, allowedUrl);
      assert.equal(newDocument(r, page, refusedUrl), false);
      return newDocument(r, page);
    }, false],
    ['a refused page, an allowed one in the cache\'s way, back to the refused one, its reload', (r) => {
      const page = openBrowser(r, { zel_allowlist: app }, refusedUrl);
      const next = r.navigateMainFrame(page.frame, allowedUrl);
      assert.equal(hasBridge(r, r.createContext(next)), true);
      r.restoreFrame(page.frame);
      return newDocument(r, page);
    }, false],
    ['an allowed page, then a refused one whose first document ran no script, then its reload', (r) => {
      const page = openBrowser(r, { zel_allowlist: app }, allowedUrl);
      const next = { frame: r.navigateMainFrame(page.frame, refusedUrl) };
      next.context = r.createContext(next.frame);
      return newDocument(r, next);
    }, false],
    ['the reload of a page the "ZEL_CONFIG" retry bridged', (r) => {
      const page = openBrowser(r, { zel_allowlist: ['https://third.example'] }, allowedUrl);
      r.message(page.frame, 'ZEL_CONFIG', app);
      assert.equal(hasBridge(r, page.context), true);
      return newDocument(r, page);
    }, true],
    ['a page bridged under the empty list, reloaded once a list refuses it', (r) => {
      const page = openBrowser(r, undefined, refusedUrl);
      assert.equal(hasBridge(r, page.context), true);
      r.message(page.frame, 'ZEL_CONFIG', app);
      return newDocument(r, page);
    }, false],
    ['an allowed page, reloaded after a list that no longer allows it', (r) => {
      const page = openBrowser(r, { zel_allowlist: app }, allowedUrl);
      r.message(page.frame, 'ZEL_CONFIG', ['https://third.example']);
      return newDocument(r, page);
    }, false],
    ['the reload after a renderer crash: the browser\'s first page in a new process, with its URL', (r) =>
      hasBridge(r, openBrowser(r, { zel_allowlist: app }, allowedUrl).context), true],
  ];
  for (const [name, scene, expected] of cases) {
    assert.equal(withRenderer(scene), expected, name);
  }
});

test('a popup\'s first navigation to its opener\'s origin keeps its window: a "ZEL_CONFIG" to it bridges it', () => {
  const cases = [
    // [name, the opener (renderer) or none, the list, bridged at first, after the "ZEL_CONFIG"]
    ['in a process of its own', null, app, false, true],
    ['in its opener\'s process, the opener refused', (r) =>
      openBrowser(r, { zel_allowlist: app }, refusedUrl), app, false, true],
    ['in its opener\'s process while the opener is bridged: one browser of the process has it', (r) =>
      openBrowser(r, { zel_allowlist: app }, allowedUrl), app, false, false],
    ['under the empty list its first document had it, and keeps it', null, [], true, true],
  ];
  for (const [name, opener, list, atFirst, afterConfig] of cases) {
    withRenderer((renderer) => {
      if (opener) opener(renderer);
      const popup = openBrowser(renderer, { zel_allowlist: list }, '');
      assert.equal(hasBridge(renderer, popup.context), atFirst, `${name}: the first document`);
      // Blink keeps the window and its context: no release, no new OnContextCreated, so
      // nothing is decided again by the bridge on its own.
      renderer.navigateInitialDocument(popup.frame, 'https://app.example/popup.html');
      assert.equal(hasBridge(renderer, popup.context), atFirst, `${name}: the same window, navigated`);
      renderer.message(popup.frame, 'ZEL_CONFIG', app);
      assert.equal(hasBridge(renderer, popup.context), afterConfig, `${name}: after a "ZEL_CONFIG"`);
    });
  }
});
