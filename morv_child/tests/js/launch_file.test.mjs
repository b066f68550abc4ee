// Custom schemes from the launch file "morv-p<parent pid>_scheme.tmp" in the temporary
// directory. Inside Node the addon's process is this one, so its parent is process.ppid.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Renderer } from './renderer.mjs';

function tempDir(label) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `morv-child-${label}-`));
}

const launchFileName = (pid) => `morv-p${pid}_scheme.tmp`;

function schemesRead(dir, contents) {
  fs.writeFileSync(path.join(dir, launchFileName(process.ppid)), contents);
  const renderer = new Renderer({ tempDir: dir });
  try {
    return renderer.registerSchemes();
  } finally {
    renderer.dispose();
  }
}

test('the parent process id is what names the file', () => {
  assert.equal(new Renderer().parentPid, process.ppid);
});

test('schemes are registered in file order with their options unchanged', () => {
  const dir = tempDir('order');
  try {
    const cases = [
      ['alpha,5beta,67', [['alpha', 5], ['beta', 67]]],
      ['app,-1', [['app', -1]]],
      // A line break is the first byte of the next name, and one after the last record
      // is a record without options, which is not registered.
      ['alpha,5\nbeta,6\n', [['alpha', 5], ['\nbeta', 6]]],
      // Reading stops at the first malformed record; earlier ones stay registered.
      [`a,1${'n'.repeat(512)},2`, [['a', 1]]],
      [`${'n'.repeat(511)},2`, [['n'.repeat(511), 2]]],
      ['a,1b,2147483648', [['a', 1]]],
      ['\u00e9t\u00e9,3', [['\u00e9t\u00e9', 3]]],
      ['', []],
    ];
    for (const [contents, expected] of cases) {
      assert.deepEqual(schemesRead(dir, contents).map((s) => [s.name, s.options]), expected,
        JSON.stringify(contents));
    }
  } finally {
    fs.rmSync(dir, { recursive: true });
  }
});

test('no launch file, or only one named with another id: nothing is registered', () => {
  const dir = tempDir('none');
  try {
    const renderer = new Renderer({ tempDir: dir });
    assert.deepEqual(renderer.registerSchemes(), []);
    // Our own id is not the browser process's.
    fs.writeFileSync(path.join(dir, launchFileName(process.pid)), 'mine,1');
    assert.deepEqual(renderer.registerSchemes(), []);
    renderer.dispose();
  } finally {
    fs.rmSync(dir, { recursive: true });
  }
});

test('a temporary directory with non-ASCII characters is opened', () => {
  const dir = tempDir('\u00e9t\u00e9-\u6f22\u5b57');
  try {
    assert.deepEqual(schemesRead(dir, 'app,5'), [{ name: 'app', options: 5 }]);
  } finally {
    fs.rmSync(dir, { recursive: true });
  }
});

test('without a directory from CEF the platform\'s temporary directory is used', () => {
  const dir = tempDir('fallback');
  const saved = process.env.TMPDIR;
  try {
    fs.writeFileSync(path.join(dir, launchFileName(process.ppid)), 'app,5');
    process.env.TMPDIR = dir;
    const renderer = new Renderer();  // its CefGetPath has no temporary directory
    assert.deepEqual(renderer.registerSchemes(), [{ name: 'app', options: 5 }]);
    renderer.dispose();
  } finally {
    if (saved === undefined) delete process.env.TMPDIR; else process.env.TMPDIR = saved;
    fs.rmSync(dir, { recursive: true });
  }
});
