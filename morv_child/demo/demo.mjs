// Walks through what morv_child does in a renderer process, on the CEF runtime that runs
// our ChildApp on Node's V8: custom schemes from the launch file, message routers from the
// browser's extra information and from process messages, and the dispatch by name.
//
//   MORV_RENDERER_ADDON=build/linux/cef_standin/addon/morv_renderer.node node morv_child/demo/demo.mjs
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const addon = process.env.MORV_RENDERER_ADDON ?? process.argv[2];
if (!addon) {
  console.error('usage: MORV_RENDERER_ADDON=<path to morv_renderer.node> node demo.mjs');
  process.exit(2);
}
const { Renderer } = createRequire(import.meta.url)(path.resolve(addon));
const show = (text) => console.log(text);
const quoted = (s) => JSON.stringify(s);

// 1. The host's browser process leaves the launch file, named with its own id, in the
//    temporary directory. Here the "browser process" is the parent of this node process.
const tempDir = fs.mkdtempSync(path.join(os.tmpdir(), 'morv-demo-'));
const launchFile = path.join(tempDir, `morv-p${process.ppid}_scheme.tmp`);
fs.writeFileSync(launchFile, 'zel-app,5zel-res,67\n');
show(`launch file ${launchFile}:`);
show(`  ${quoted(fs.readFileSync(launchFile, 'utf8'))}`);

const renderer = new Renderer({ tempDir });
show('\nOnRegisterCustomSchemes registered:');
for (const { name, options } of renderer.registerSchemes()) show(`  ${quoted(name)} options ${options}`);
show('  (the line break after the last record starts a record without options: not registered)');

// 2. A browser created with router configurations.
const routerConfigs = [
  { js_query_function: 'hostQuery', js_cancel_function: 'hostQueryCancel' },
  { js_query_function: 'hostQuery', js_cancel_function: 'ignoredCancel' },
  { js_query_function: 'appQuery', js_cancel_function: 'appQueryCancel' },
  'not a dictionary',
  { js_query_function: 'noCancel' },
];
show(`\nbrowser created with router_configs ${JSON.stringify(routerConfigs)}`);
const browser = renderer.createBrowser({ router_configs: routerConfigs });
const frame = renderer.createFrame(browser, { main: true, url: 'https://app.example/' });
const context = renderer.createContext(frame);
const told = renderer.routerLog().filter((e) => e.event === 'contextCreated').map((e) => e.router);
show(`routers told about the page's context, in order: ${told.join(', ')}`);
const globals = ['appQuery', 'appQueryCancel', 'hostQuery', 'hostQueryCancel', 'ignoredCancel', 'noCancel'];
for (const name of globals) {
  show(`  typeof ${name} in the page: ${renderer.eval(context, `typeof ${name}`)}`);
}

// 3. A query from the page, answered by the host through the router.
renderer.eval(context, `hostQuery({ request: 'hello', onSuccess: (r) => { globalThis.reply = r; } })`);
const sent = renderer.takeSent().find((m) => m.name === 'hostQueryMsg');
show(`\npage called hostQuery('hello'); renderer sent ${quoted(sent.name)} ${JSON.stringify(sent.args)}`);
const handled = renderer.message(frame, 'hostQueryMsg', [sent.args[0], sent.args[1], true, 'hi from the host']);
show(`host answered; OnProcessMessageReceived -> ${handled}; page got ${quoted(renderer.eval(context, 'globalThis.reply'))}`);

// 4. Dispatch by exact name.
show('\nOnProcessMessageReceived by name:');
for (const [name, args] of [['AddMessageRouter', ['lateQuery', 'lateQueryCancel']], ['ZEL_CONFIG', []],
  ['ZEL', []], ['addMessageRouter', []], ['ZEL ', []], ['', []], ['RemoveMessageRouter', ['appQuery', 'x']]]) {
  show(`  ${quoted(name).padEnd(22)} -> ${renderer.message(frame, name, args)}`);
}
const later = renderer.createContext(renderer.createFrame(browser, { main: false, url: 'https://app.example/f' }));
show(`in the page that existed before: typeof lateQuery = ${renderer.eval(context, 'typeof lateQuery')}`);
show(`in a context created afterwards: typeof lateQuery = ${renderer.eval(later, 'typeof lateQuery')}, `
  + `typeof appQuery = ${renderer.eval(later, 'typeof appQuery')} (removed)`);

renderer.dispose();
fs.rmSync(tempDir, { recursive: true });
