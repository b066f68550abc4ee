// The example page of the page guide (morv_child/examples/page/page.ts), compiled with the
// project's pinned TypeScript compiler and run in a bridged page, with this test playing
// the host. Type-checking alone would not find a page that hangs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { answers, hostSends, kBinary, kReply, kRequest, kText, sentZel, withPage } from './bridge_helpers.mjs';

const exampleDir = join(dirname(fileURLToPath(import.meta.url)), '../../examples/page');

// The example as the compiler emits it, with the example's own compiler options.
function compiledExample() {
  const tsc = process.env.ZEL_TSC;
  if (!tsc) throw new Error('ZEL_TSC must name the TypeScript compiler (build/npm, scripts/install-deps.sh)');
  const out = mkdtempSync(join(tmpdir(), 'zel-example-'));
  try {
    execFileSync(process.execPath, [tsc, '-p', exampleDir, '--noEmit', 'false', '--outDir', out, '--pretty', 'false'],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    return readFileSync(join(out, 'page.js'), 'utf8');
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

// What the page's status element shows.
const status = (renderer, context) => renderer.eval(context, 'statusElement.textContent');

test('the example page runs: every function, and a host request answered through a request of its own', () => {
  const source = compiledExample();
  withPage({}, ({ renderer, context, frame }) => {
    renderer.eval(context, `
      globalThis.statusElement = { textContent: "" };
      globalThis.document = { getElementById: (id) => (id === "status" ? statusElement : null) };
      0`);
    renderer.eval(context, `${source}\n0`);

    // At start: a text, a binary message and the page's first request.
    const started = sentZel(renderer);
    assert.deepEqual(started.map((m) => [m.kind, m.id, m.channel]),
      [[kText, 0, 'status'], [kBinary, 0, 'thumbnail'], [kRequest, 1, 'settings']]);
    assert.equal(started[0].text, 'ready');
    assert.deepEqual([...started[1].payload], [1, 2, 3]);
    assert.equal(started[2].text, 'load');
    hostSends(renderer, frame, kReply, 1, 'settings', '{"theme":"dark"}');
    assert.equal(status(renderer, context), 'theme dark');

    hostSends(renderer, frame, kText, 0, 'status', 'hello');
    assert.equal(status(renderer, context), 'hello');
    hostSends(renderer, frame, kBinary, 0, 'image', new Uint8Array(4));
    assert.equal(status(renderer, context), 'image of 4 bytes');
    hostSends(renderer, frame, kRequest, 100, 'ping', 'x');
    assert.deepEqual(answers(renderer), [[kReply, 100, 'ping', 'pong x']]);

    // The host asks for the view; the handler first asks the host for the settings.
    hostSends(renderer, frame, kRequest, 101, 'view', 'theme');
    assert.deepEqual(answers(renderer), [[kRequest, 3, 'settings', 'load']]);
    hostSends(renderer, frame, kReply, 3, 'settings', '{"theme":"light"}');
    assert.deepEqual(answers(renderer), [[kReply, 101, 'view', 'light']]);

    // The channel moved on.
    hostSends(renderer, frame, kRequest, 102, 'view', 'all');
    assert.deepEqual(answers(renderer), [[kRequest, 5, 'settings', 'load']]);
    hostSends(renderer, frame, kReply, 5, 'settings', '{"theme":"light"}');
    assert.deepEqual(answers(renderer), [[kReply, 102, 'view', '{"theme":"light"}']]);
  });
});
