// The runtime runs the subprocess's ChildApp: schemes from the launch file, routers from
// the browser's extra information, router functions in a new context.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { loadRenderer } from '../../js/renderer.mjs';

const Renderer = loadRenderer();

test('ChildApp registers schemes, builds routers and installs their functions', () => {
  const tempDir = fs.mkdtempSync(path.join(os.tmpdir(), 'cef-standin-smoke-'));
  try {
    const renderer = new Renderer({ tempDir });
    fs.writeFileSync(path.join(tempDir, `morv-p${renderer.parentPid}_scheme.tmp`), 'alpha,5beta,67');
    assert.deepEqual(renderer.registerSchemes(),
      [{ name: 'alpha', options: 5 }, { name: 'beta', options: 67 }]);

    const browserId = renderer.createBrowser({ router_configs: [
      { js_query_function: 'hostQuery', js_cancel_function: 'hostQueryCancel' }] });
    const frameId = renderer.createFrame(browserId, { main: true, url: 'https://app.example/' });
    const contextId = renderer.createContext(frameId);
    assert.deepEqual(renderer.eval(contextId, '[typeof hostQuery, typeof hostQueryCancel]'),
      ['function', 'function']);
    assert.deepEqual(renderer.routerLog(),
      [{ router: 'hostQuery', event: 'contextCreated', contextId, frameId }]);
  } finally {
    fs.rmSync(tempDir, { recursive: true, force: true });
  }
});
