// The renderer-side message routers: built from "router_configs" and from
// "AddMessageRouter", removed by "RemoveMessageRouter", told about contexts and offered
// process messages in the byte order of their query-function names.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  Renderer, config, hasFunction, messageOfferedTo, rendererWithBrowser, routersTold,
} from './renderer.mjs';

function withRenderer(extraInfo, body) {
  const scene = rendererWithBrowser(extraInfo);
  try {
    body(scene);
  } finally {
    scene.renderer.dispose();
  }
}

test('the first configuration of a query-function name wins', () => {
  withRenderer({ router_configs: [config('q', 'cancelA'), config('q', 'cancelB')] }, ({ renderer, frame }) => {
    const context = renderer.createContext(frame);
    assert.deepEqual(routersTold(renderer, 'contextCreated', context), ['q']);
    assert.equal(hasFunction(renderer, context, 'cancelA'), true);
    assert.equal(hasFunction(renderer, context, 'cancelB'), false);
  });
});

test('elements that are not dictionaries and refused configurations are skipped', () => {
  const configs = [
    42, 'q', null, true, [config('inList', 'inListCancel')],
    config('', 'emptyQueryCancel'),
    config('emptyCancel', ''),
    { js_query_function: 'noCancel' },
    { js_cancel_function: 'noQueryCancel' },
    { js_query_function: 7, js_cancel_function: 'numberCancel' },
    config('good', 'goodCancel'),
  ];
  withRenderer({ router_configs: configs }, ({ renderer, frame }) => {
    const context = renderer.createContext(frame);
    assert.deepEqual(routersTold(renderer, 'contextCreated', context), ['good']);
    // CEF's defaults never stand in for a missing name.
    assert.equal(hasFunction(renderer, context, 'cefQuery'), false);
    assert.equal(hasFunction(renderer, context, 'cefQueryCancel'), false);
  });
});

test('no extra information, no list, or an empty list adds no router', () => {
  for (const extraInfo of [undefined, {}, { router_configs: [] }, { router_configs: 'q' },
    { other: [config('q', 'c')] }]) {
    withRenderer(extraInfo, ({ renderer, frame }) => {
      renderer.createContext(frame);
      assert.deepEqual(renderer.routerLog(), [], JSON.stringify(extraInfo));
      assert.equal(renderer.message(frame, 'qMsg', []), false);
    });
  }
});

test('routers of all browsers of the process accumulate', () => {
  const renderer = new Renderer();
  try {
    renderer.createBrowser({ router_configs: [config('one', 'oneCancel')] });
    const second = renderer.createBrowser({ router_configs: [config('two', 'twoCancel')] });
    const frame = renderer.createFrame(second, { main: true, url: 'https://app.example/' });
    assert.deepEqual(routersTold(renderer, 'contextCreated', renderer.createContext(frame)), ['one', 'two']);
  } finally {
    renderer.dispose();
  }
});

test('routers are visited in the byte order of their UTF-8 query-function names', () => {
  // U+FF21 is 0xFF21 in UTF-16 and EF BC A1 in UTF-8; U+1F600 is 0xD83D... in UTF-16 and
  // F0 9F 98 80 in UTF-8: only a comparison of the UTF-8 bytes puts U+FF21 first.
  const names = ['b', 'ab', 'a', '\u{1F600}', '\uFF21', 'B'];
  const order = ['B', 'a', 'ab', 'b', '\uFF21', '\u{1F600}'];
  withRenderer({ router_configs: names.map((n) => config(n, `${n}Cancel`)) }, ({ renderer, frame }) => {
    const context = renderer.createContext(frame);
    assert.deepEqual(routersTold(renderer, 'contextCreated', context), order);

    assert.equal(renderer.message(frame, 'unknownMsg', []), false);
    assert.deepEqual(messageOfferedTo(renderer, 'unknownMsg'), order);

    // "abMsg" is the answer that router "ab" claims: the routers after it never see it.
    assert.equal(renderer.message(frame, 'abMsg', [context, 1, true, 'ok']), true);
    assert.deepEqual(messageOfferedTo(renderer, 'abMsg'), ['B', 'a', 'ab (claimed)']);

    renderer.releaseContext(context);
    assert.deepEqual(routersTold(renderer, 'contextReleased', context), order);
  });
});

test('every frame\'s contexts reach the routers, main frame or not', () => {
  withRenderer({ router_configs: [config('q', 'qCancel')] }, ({ renderer, browser }) => {
    const child = renderer.createFrame(browser, { main: false, url: 'https://other.example/' });
    const context = renderer.createContext(child);
    assert.deepEqual(routersTold(renderer, 'contextCreated', context), ['q']);
    assert.equal(hasFunction(renderer, context, 'q'), true);
    renderer.releaseContext(context);
    assert.deepEqual(routersTold(renderer, 'contextReleased', context), ['q']);
  });
});

test('"AddMessageRouter" for a configured name changes nothing, even with another cancel name', () => {
  withRenderer({ router_configs: [config('q', 'qCancel')] }, ({ renderer, frame }) => {
    assert.equal(renderer.message(frame, 'AddMessageRouter', ['q', 'otherCancel']), true);
    const context = renderer.createContext(frame);
    assert.deepEqual(routersTold(renderer, 'contextCreated', context), ['q']);
    assert.equal(hasFunction(renderer, context, 'qCancel'), true);
    assert.equal(hasFunction(renderer, context, 'otherCancel'), false);
  });
});

test('"AddMessageRouter" with a missing or empty name adds nothing', () => {
  withRenderer(undefined, ({ renderer, frame }) => {
    for (const args of [[], ['q'], ['q', ''], ['', 'c'], [1, 'c']]) {
      assert.equal(renderer.message(frame, 'AddMessageRouter', args), true);
    }
    renderer.createContext(frame);
    assert.deepEqual(renderer.routerLog(), []);
  });
});

test('a router added after a context exists is told only about later contexts', () => {
  withRenderer(undefined, ({ renderer, browser, frame }) => {
    const early = renderer.createContext(frame);
    assert.equal(renderer.message(frame, 'AddMessageRouter', ['late', 'lateCancel']), true);
    assert.equal(hasFunction(renderer, early, 'late'), false);
    assert.deepEqual(routersTold(renderer, 'contextCreated', early), []);

    const otherFrame = renderer.createFrame(browser, { main: false, url: 'https://app.example/x' });
    const later = renderer.createContext(otherFrame);
    assert.equal(hasFunction(renderer, later, 'late'), true);
    assert.deepEqual(routersTold(renderer, 'contextCreated', later), ['late']);
  });
});

test('"RemoveMessageRouter" matches the query-function name alone; the router hears nothing more', () => {
  withRenderer({ router_configs: [config('q', 'qCancel'), config('r', 'rCancel')] }, ({ renderer, browser, frame }) => {
    const before = renderer.createContext(frame);
    assert.equal(renderer.message(frame, 'RemoveMessageRouter', ['q', 'wrongCancel']), true);
    assert.equal(renderer.message(frame, 'RemoveMessageRouter', ['absent', 'absentCancel']), true);

    const otherFrame = renderer.createFrame(browser, { main: false, url: 'https://app.example/x' });
    const after = renderer.createContext(otherFrame);
    assert.deepEqual(routersTold(renderer, 'contextCreated', after), ['r']);
    assert.equal(hasFunction(renderer, after, 'q'), false);

    assert.equal(renderer.message(frame, 'qMsg', [before, 1, true, 'late answer']), false);
    assert.deepEqual(messageOfferedTo(renderer, 'qMsg'), ['r']);

    renderer.releaseContext(before);
    assert.deepEqual(routersTold(renderer, 'contextReleased', before), ['r']);
  });
});

test('a query goes through the router and its answer comes back to the page', () => {
  withRenderer({ router_configs: [config('q', 'qCancel')] }, ({ renderer, frame }) => {
    const context = renderer.createContext(frame);
    renderer.eval(context, `globalThis.answer = null;
      q({ request: 'ping', onSuccess: (r) => { globalThis.answer = r; }, onFailure: () => {} });`);
    const [sent] = renderer.takeSent().filter((m) => m.name === 'qMsg');
    assert.ok(sent, 'the router sent the query to the browser process');
    const [contextId, requestId] = sent.args;
    assert.equal(renderer.message(frame, 'qMsg', [contextId, requestId, true, 'pong']), true);
    assert.equal(renderer.eval(context, 'globalThis.answer'), 'pong');
  });
});

test('each router is released exactly once: on removal, or when the process object goes', () => {
  const { renderer, frame } = rendererWithBrowser({
    router_configs: [config('a', 'aCancel'), config('b', 'bCancel'), config('a', 'dupCancel')],
  });
  renderer.createContext(frame);
  assert.equal(renderer.message(frame, 'AddMessageRouter', ['c', 'cCancel']), true);
  assert.equal(renderer.message(frame, 'RemoveMessageRouter', ['b', 'wrongCancel']), true);
  const destroyed = () => renderer.routerLog().filter((e) => e.event === 'destroyed').map((e) => e.router);
  // "b" went with its removal; the duplicate "a" never became a router.
  assert.deepEqual(destroyed(), ['b']);
  renderer.dispose();
  assert.deepEqual(destroyed().sort(), ['a', 'b', 'c']);
});
