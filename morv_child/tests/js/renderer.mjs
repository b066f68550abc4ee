// Loads the CEF runtime's Node addon, which runs our ChildApp on Node's V8, and builds the
// small scenes the tests need.
import { loadRenderer } from '../../../cef_standin/js/renderer.mjs';

export const Renderer = loadRenderer();

// One router configuration as the host puts it into "router_configs".
export const config = (query, cancel) => ({ js_query_function: query, js_cancel_function: cancel });

// A renderer with one browser created with `extraInfo` and its main frame.
export function rendererWithBrowser(extraInfo, url = 'https://app.example/') {
  const renderer = new Renderer();
  const browser = renderer.createBrowser(extraInfo);
  const frame = renderer.createFrame(browser, { main: true, url });
  return { renderer, browser, frame };
}

// The routers, in the order they were told about one context event.
export function routersTold(renderer, event, contextId) {
  return renderer.routerLog()
    .filter((e) => e.event === event && e.contextId === contextId)
    .map((e) => e.router);
}

// The routers a process message was offered to, in order, with their verdicts.
export function messageOfferedTo(renderer, name) {
  return renderer.routerLog()
    .filter((e) => e.event === 'message' && e.name === name)
    .map((e) => `${e.router}${e.claimed ? ' (claimed)' : ''}`);
}

// Whether a global function of that name exists in the context.
export const hasFunction = (renderer, contextId, name) =>
  renderer.eval(contextId, `typeof globalThis[${JSON.stringify(name)}] === 'function'`);
