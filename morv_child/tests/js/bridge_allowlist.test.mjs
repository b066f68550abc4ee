// Which pages get the bridge: the origin allowlist end to end, at context creation.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bridgedPage, hasBridge, withRenderer } from './bridge_helpers.mjs';

const bridged = (allow, url) => {
  const { renderer, context } = bridgedPage({ url, allow });
  try {
    return hasBridge(renderer, context);
  } finally {
    renderer.dispose();
  }
};

test('allowlist entries against page URLs', () => {
  const app = ['https://app.example.com'];
  const cases = [
    // [name, entries, url, bridged]
    ['exact URL', app, 'https://app.example.com', true],
    ['a path', app, 'https://app.example.com/index.html', true],
    ['a query', app, 'https://app.example.com?x=1', true],
    ['a fragment', app, 'https://app.example.com#top', true],
    ['any port', app, 'https://app.example.com:8443/', true],
    ['port and path', app, 'https://app.example.com:1/a/b?c#d', true],
    ['an "@" in the path is harmless', app, 'https://app.example.com/a@b', true],
    ['an "@" in the query is harmless', app, 'https://app.example.com?u=x@y', true],
    ['an "@" in the fragment is harmless', app, 'https://app.example.com#x@y', true],
    ['user information holding the entry\'s host: the bypass', app, 'https://app.example.com:x@evil.example/', false],
    ['the bypass without a password', app, 'https://app.example.com@evil.example/', false],
    ['the bypass with a port-like password and a path', app, 'https://app.example.com:443@evil.example:443/app', false],
    ['the bypass ending the authority with a query', app, 'https://app.example.com:x@evil.example?q', false],
    ['an entry that holds the user information itself', ['https://user@app.example.com'], 'https://user@app.example.com/', true],
    ['an entry with user information, a different host behind it', ['https://user@app.example.com'], 'https://user@app.example.com:x@evil.example/', false],
    ['host extended by a label', app, 'https://app.example.com.evil.example/', false],
    ['host extended by letters', app, 'https://app.example.community/', false],
    ['other scheme', app, 'http://app.example.com/', false],
    ['capitals in the entry', ['https://APP.example.com'], 'https://app.example.com/', false],
    ['capitals in the URL', app, 'https://App.example.com/', false],
    ['a longer prefix with a path', ['https://app.example.com/admin'], 'https://app.example.com/admin/x', true],
    ['the path prefix extended', ['https://app.example.com/admin'], 'https://app.example.com/administrator', false],
    ['outside the path prefix', ['https://app.example.com/admin'], 'https://app.example.com/', false],
    ['an entry ending with "/", end follows', ['https://app.example.com/'], 'https://app.example.com/', true],
    ['an entry ending with "/", a query follows', ['https://app.example.com/'], 'https://app.example.com/?q', true],
    ['an entry ending with "/", a path segment follows', ['https://app.example.com/'], 'https://app.example.com/x', false],
    ['a scheme-only entry', ['file:'], 'file:///C:/app/index.html', true],
    ['a scheme-only entry allows user information: it names no host to smuggle', ['https'], 'https://user:pw@anything.example/', true],
    ['an entry with a port', ['http://localhost:8080'], 'http://localhost:8080/x', true],
    ['an entry with a port, another port', ['http://localhost:8080'], 'http://localhost:8081/x', false],
    ['entries in order, a later one matches', ['https://a.example', 'https://b.example'], 'https://b.example/', true],
    ['an entry longer than the URL', ['https://app.example.com/long'], 'https://app.example.com', false],
    ['the empty entry against a URL', [''], 'https://app.example.com/', false],
    ['no entries at all (an empty list) allow every page', [], 'https://anything.example/', true],
    ['an empty URL in a new browser (its first document) is refused', app, '', false],
    ['an empty URL in a new browser, under the empty list', [], '', true],
  ];
  for (const [name, entries, url, expected] of cases) {
    assert.equal(bridged(entries, url), expected, name);
  }
});

test('"ZEL_CONFIG" arguments of other types become empty entries that stay in the list', () => {
  // [42] is one empty entry: the list is not empty, and the empty entry matches nothing here.
  assert.equal(bridged([42], 'https://app.example.com/'), false);
  assert.equal(bridged([42, 'https://app.example.com'], 'https://app.example.com/'), true);
  // An empty entry matches a URL beginning with a delimiter.
  assert.equal(bridged([true], '#frag'), true);
});

// A fresh renderer process whose first browser carries `extraInfo`; whether a main-frame
// page at `url` of that browser gets the bridge.
const bridgedInFreshProcess = (extraInfo, url) => withRenderer((renderer) => {
  const browser = renderer.createBrowser(extraInfo);
  const frame = renderer.createFrame(browser, { main: true, url });
  return hasBridge(renderer, renderer.createContext(frame));
});

test('"zel_allowlist" in the extra information guards a fresh process before any "ZEL_CONFIG"', () => {
  const app = ['https://app.example.com'];
  const cases = [
    // [name, extra information, url, bridged]
    ['a page the list refuses', { zel_allowlist: app }, 'https://evil.example/', false],
    ['a page the list allows', { zel_allowlist: app }, 'https://app.example.com/index.html', true],
    ['the same matching rules: the user-information bypass', { zel_allowlist: app }, 'https://app.example.com:x@evil.example/', false],
    ['next to "router_configs"', { router_configs: [], zel_allowlist: app }, 'https://evil.example/', false],
    ['no key: the empty list, every page', { router_configs: [] }, 'https://evil.example/', true],
    ['no extra information at all: every page', undefined, 'https://evil.example/', true],
    ['an empty list, as an empty "ZEL_CONFIG": every page', { zel_allowlist: [] }, 'https://evil.example/', true],
    ['entries of other types are empty entries', { zel_allowlist: [7, 'https://app.example.com'] }, 'https://app.example.com/', true],
    ['only entries of other types: refused', { zel_allowlist: [7] }, 'https://app.example.com/', false],
    ['a string instead of a list counts as one empty entry: refused', { zel_allowlist: 'https://app.example.com' }, 'https://app.example.com/', false],
    ['a null value: refused as well', { zel_allowlist: null }, 'https://app.example.com/', false],
    ['an empty URL: the first document of a new browser is refused', { zel_allowlist: app }, '', false],
  ];
  for (const [name, extraInfo, url, expected] of cases) {
    assert.equal(bridgedInFreshProcess(extraInfo, url), expected, name);
  }
});

test('a "ZEL_CONFIG" replaces the list of the extra information, and bridges its page at once', () => {
  withRenderer((renderer) => {
    const browser = renderer.createBrowser({ zel_allowlist: ['https://app.example.com'] });
    const frame = renderer.createFrame(browser, { main: true, url: 'https://other.example/' });
    const context = renderer.createContext(frame);
    assert.equal(hasBridge(renderer, context), false);
    renderer.message(frame, 'ZEL_CONFIG', ['https://other.example']);
    assert.equal(hasBridge(renderer, context), true);
    renderer.releaseContext(context);
    renderer.setUrl(frame, 'https://app.example.com/');
    assert.equal(hasBridge(renderer, renderer.createContext(frame)), false);
  });
});

test('two browsers in one process: the list applied last holds for the whole process', () => {
  withRenderer((renderer) => {
    const first = renderer.createBrowser({ zel_allowlist: ['https://a.example'] });
    const second = renderer.createBrowser({ zel_allowlist: ['https://b.example'] });
    // A third browser without the key leaves the list as it is.
    renderer.createBrowser({ router_configs: [] });
    const frame = renderer.createFrame(first, { main: true, url: 'https://a.example/' });
    const refused = renderer.createContext(frame);
    assert.equal(hasBridge(renderer, refused), false, "the first browser's own page, under the second list");
    renderer.setUrl(frame, 'https://b.example/');
    const allowed = renderer.createContext(frame);
    assert.equal(hasBridge(renderer, allowed), true, 'a page of the second list, in the first browser');
    renderer.releaseContext(allowed);
    const other = renderer.createFrame(second, { main: true, url: 'https://a.example/' });
    assert.equal(hasBridge(renderer, renderer.createContext(other)), false);
  });
});

test('a navigation does not undo the list a "ZEL_CONFIG" set: the extra information is a browser\'s starting list', () => {
  withRenderer((renderer) => {
    const browser = renderer.createBrowser({ zel_allowlist: ['https://app.example'] });
    const first = renderer.createFrame(browser, { main: true, url: 'https://app.example/one' });
    assert.equal(hasBridge(renderer, renderer.createContext(first)), true);
    // The host takes the site off the list at run time.
    renderer.message(first, 'ZEL_CONFIG', ['https://other.example']);
    // A same-site navigation makes a new page whose browser object CEF announces again,
    // with the browser's extra information: the host's list stays.
    const second = renderer.navigateMainFrame(first, 'https://app.example/two');
    assert.equal(hasBridge(renderer, renderer.createContext(second)), false);
    const third = renderer.navigateMainFrame(second, 'https://other.example/');
    assert.equal(hasBridge(renderer, renderer.createContext(third)), true);
  });
  // Without a "ZEL_CONFIG", a new browser's extra information still replaces the list, and
  // a navigation of an earlier browser brings that browser's list back (as its OnBrowserCreated
  // did at first).
  withRenderer((renderer) => {
    const a = renderer.createBrowser({ zel_allowlist: ['https://a.example'] });
    renderer.createBrowser({ zel_allowlist: ['https://b.example'] });
    const page = renderer.createFrame(a, { main: true, url: 'https://a.example/' });
    assert.equal(hasBridge(renderer, renderer.createContext(page)), false);
    const next = renderer.navigateMainFrame(page, 'https://a.example/next');
    assert.equal(hasBridge(renderer, renderer.createContext(next)), true);
  });
});

test('a list with entries narrower than an origin is reported once in the renderer\'s log', () => {
  const report = (...entries) => 'WARNING: allowlist entries narrower than an origin separate nothing: ' +
    'a page of the same origin reaches a bridged page, and is bridged by a list that admits its URL later; ' +
    `the boundary is the origin (scheme, host, port): ${entries.map((e) => JSON.stringify(e)).join(' ')}`;
  withRenderer((renderer) => {
    const list = ['https://app.example', 'https://app.example/admin'];
    const browser = renderer.createBrowser({ zel_allowlist: list });
    assert.deepEqual(renderer.takeLog(), [report('https://app.example/admin')]);
    const first = renderer.createFrame(browser, { main: true, url: 'https://app.example/admin/' });
    renderer.createContext(first);
    // The same list again: announced again with a new page, or sent by the host.
    const next = renderer.navigateMainFrame(first, 'https://app.example/admin/next');
    renderer.message(next, 'ZEL_CONFIG', list);
    assert.deepEqual(renderer.takeLog(), []);
    // Another such list is reported; a list of origins says nothing.
    renderer.createBrowser({ zel_allowlist: ['https://b.example/', 'https://u@c.example'] });
    assert.deepEqual(renderer.takeLog(), [report('https://b.example/', 'https://u@c.example')]);
    renderer.createBrowser({ zel_allowlist: ['https://b.example', 'file:'] });
    assert.deepEqual(renderer.takeLog(), []);
    // A list that holds named entries and a new one names only the new one.
    renderer.message(next, 'ZEL_CONFIG', ['https://app.example/admin', 'https://b.example/', 'https://d.example/x']);
    assert.deepEqual(renderer.takeLog(), [report('https://d.example/x')]);
  });
});

test('two browsers with different narrow lists in one process: each list is reported once, not at every navigation', () => {
  withRenderer((renderer) => {
    const a = renderer.createBrowser({ zel_allowlist: ['https://app.example/app'] });
    const b = renderer.createBrowser({ zel_allowlist: ['https://app.example/admin'] });
    assert.equal(renderer.takeLog().length, 2);
    let pageA = renderer.createFrame(a, { main: true, url: 'https://app.example/app/0' });
    let pageB = renderer.createFrame(b, { main: true, url: 'https://app.example/admin/0' });
    // Each same-site navigation announces its browser again with the same list; neither
    // list is new, so the log says nothing more.
    for (let i = 1; i <= 5; ++i) {
      pageA = renderer.navigateMainFrame(pageA, `https://app.example/app/${i}`);
      pageB = renderer.navigateMainFrame(pageB, `https://app.example/admin/${i}`);
    }
    assert.deepEqual(renderer.takeLog(), []);
  });
});
