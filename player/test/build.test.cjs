'use strict';
// The player's sources pass the type check the build runs, and a type error fails it.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const tsc = path.join(path.dirname(require.resolve('typescript/package.json')), 'bin', 'tsc');
const player = path.resolve(__dirname, '..');

function check(extra) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zv-tsc-'));
  try {
    const include = [path.join(player, 'src', '**', '*.ts')];
    if (extra) {
      fs.writeFileSync(path.join(dir, 'extra.ts'), extra);
      include.push(path.join(dir, 'extra.ts'));
    }
    fs.writeFileSync(path.join(dir, 'tsconfig.json'), JSON.stringify({ extends: path.join(player, 'tsconfig.json'), include }));
    return spawnSync(process.execPath, [tsc, '--noEmit', '-p', path.join(dir, 'tsconfig.json')], { encoding: 'utf8' });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

test('the player type-checks', () => {
  const r = check(null);
  assert.equal(r.status, 0, r.stdout + r.stderr);
});

test('a type error fails the check the build runs', () => {
  const r = check("import { valueAt } from '" + path.join(player, 'src', 'easing').replace(/\\/g, '/') + "';\nexport const x: string = valueAt(0.5, (t) => t, 0, 1, false);\n");
  assert.notEqual(r.status, 0);
  assert.match(r.stdout + r.stderr, /error TS2322/);
});
