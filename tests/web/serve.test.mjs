// The local server hands out the site's files and nothing else, and a bad request never stops it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import http from 'node:http';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

function status(port, path) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path }, (response) => {
      response.resume();
      resolve(response.statusCode);
    }).on('error', reject);
  });
}

test('the local server answers only for the site and survives malformed requests', async () => {
  const site = mkdtempSync(join(tmpdir(), 'mellivo-site-'));
  writeFileSync(join(site, 'index.html'), '<!doctype html>');
  const child = spawn(process.execPath, [join(root, 'hosts/web/serve.mjs'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const port = await new Promise((resolve) => {
      child.stdout.on('data', (chunk) => {
        const found = /localhost:(\d+)/.exec(String(chunk));
        if (found) resolve(Number(found[1]));
      });
    });
    const cases = [
      ['/', 200],
      ['/%E0%A4%A', 400],
      ['/../../etc/passwd', 404],
      ['/%2e%2e/%2e%2e/etc/passwd', 404],
      ['/index.html', 200],
    ];
    for (const [path, wanted] of cases) {
      assert.equal(await status(port, path), wanted, path);
    }
  } finally {
    child.kill();
  }
});
