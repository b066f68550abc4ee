// Process messages from the host are told apart by their exact name; everything else is
// offered to the routers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { config, messageOfferedTo, rendererWithBrowser } from './renderer.mjs';

test('the four names of our own are handled, whatever their arguments', () => {
  const { renderer, frame } = rendererWithBrowser({ router_configs: [config('q', 'qCancel')] });
  try {
    assert.equal(renderer.message(frame, 'AddMessageRouter', []), true);
    assert.equal(renderer.message(frame, 'RemoveMessageRouter', [1, 2]), true);
    assert.equal(renderer.message(frame, 'ZEL_CONFIG', ['https://app.example']), true);
    assert.equal(renderer.message(frame, 'ZEL', []), true);
    assert.equal(renderer.zel(frame, new Uint8Array([0, 1, 2])), true);
    // None of them reached the routers.
    assert.deepEqual(renderer.routerLog().filter((e) => e.event === 'message'), []);
  } finally {
    renderer.dispose();
  }
});

test('names that only look like ours go to the routers, and without routers are not handled', () => {
  const lookalikes = ['addMessageRouter', 'ZEL_config', 'zel', 'ZEL ', ' ZEL', 'ZEL_CONFIGX',
    'RemoveMessageRoute', 'ZEL\0', ''];
  const bare = rendererWithBrowser(undefined);
  const routed = rendererWithBrowser({ router_configs: [config('q', 'qCancel')] });
  try {
    for (const name of lookalikes) {
      assert.equal(bare.renderer.message(bare.frame, name, ['q', 'qCancel']), false, JSON.stringify(name));
      assert.equal(routed.renderer.message(routed.frame, name, ['q', 'qCancel']), false, JSON.stringify(name));
      assert.deepEqual(messageOfferedTo(routed.renderer, name), ['q'], JSON.stringify(name));
    }
    // A lookalike of "AddMessageRouter" added no router.
    const context = bare.renderer.createContext(bare.frame);
    assert.deepEqual(bare.renderer.routerLog(), []);
    assert.equal(bare.renderer.eval(context, 'typeof q'), 'undefined');
  } finally {
    bare.renderer.dispose();
    routed.renderer.dispose();
  }
});
