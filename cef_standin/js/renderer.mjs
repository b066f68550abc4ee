// Loads the runtime's addon for tests and tools: the path comes from the environment
// variable MORV_RENDERER_ADDON (CTest sets it to the built .node file).
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);

export function loadRenderer() {
  const path = process.env.MORV_RENDERER_ADDON;
  if (!path) {
    throw new Error('MORV_RENDERER_ADDON must name the built morv_renderer.node');
  }
  return require(path).Renderer;
}

// A renderer with one browser and its main frame, ready for a context.
export function openPage(Renderer, { tempDir, extraInfo, url = 'https://app.example/' } = {}) {
  const renderer = new Renderer(tempDir === undefined ? {} : { tempDir });
  const browserId = renderer.createBrowser(extraInfo);
  const frameId = renderer.createFrame(browserId, { main: true, url });
  return { renderer, browserId, frameId };
}

// A full collection of V8's heap, so that the weak callbacks of the runtime really run
// (functions, objects and their native data collected between creating them and releasing
// their context). The test command runs node with --expose-gc; without it a test fails
// here instead of passing without ever collecting.
export function collectGarbage() {
  if (typeof globalThis.gc !== 'function') {
    throw new Error('run node with --expose-gc: the tests need real garbage collections');
  }
  globalThis.gc();
}

// Collections until nothing more goes, with V8's background work done in between. V8
// optimises hot functions on another thread, and a job in flight holds its function, and
// with it the function's context, until the main thread installs the result in a task of
// the event loop: a test that must see every unreachable context collected lets those
// tasks run first. `live` reads what is counted (Renderer.liveNativeData).
export async function collectAllGarbage(live) {
  let before = JSON.stringify(live());
  for (let round = 0; round < 10; ++round) {
    await new Promise((resolve) => setImmediate(resolve));
    collectGarbage();
    const after = JSON.stringify(live());
    if (after === before) return;
    before = after;
  }
}
