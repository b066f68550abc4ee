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
