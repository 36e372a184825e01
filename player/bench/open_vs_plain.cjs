'use strict';
// Time until an exported package shows its first page in chromium, against a
// plain HTML page holding the same pictures at the same places.
//   node open_vs_plain.cjs [package folder]
// Without a folder it builds the hand-made test package (ZV_HTML_FIXTURES,
// ZV_HTML_TEMPLATE). Needs NODE_PATH naming the build's player-modules/node_modules and
// ZV_CHROMIUM the browser. Prints "ratio player_open_vs_plain_page X" (median of runs).
const fs = require('fs');
const path = require('path');
const { makePackage, launch } = require('../testlib/package.cjs');

const RUNS = Number(process.env.ZV_BENCH_RUNS || 7);

function plainPage(dir) {
  // The first page the player would show: the first render description the index names.
  const html = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
  const main = /<script id='main' type='application\/xml'>([\s\S]*?)<\/script>/.exec(html);
  const ids = [...(main ? main[1] : '').matchAll(/<page\b[^>]*\bID="([^"]+)"[^>]*\bisfolder="False"/g)].map((m) => m[1]);
  const first = ids.find((id) => fs.existsSync(path.join(dir, 'render', `${id}.json`)) || fs.existsSync(path.join(dir, 'render', `${id}.js`)));
  if (!first) throw new Error('no page with pictures in the package');
  const json = path.join(dir, 'render', `${first}.json`);
  let r;
  if (fs.existsSync(json)) {
    r = JSON.parse(fs.readFileSync(json, 'utf8'));
  } else {
    const text = fs.readFileSync(path.join(dir, 'render', `${first}.js`), 'utf8');
    r = JSON.parse(text.slice(text.indexOf('=', text.indexOf(']')) + 1).trim().replace(/;\s*$/, ''));
  }
  const s = r.scale || 1;
  const imgs = [`<img src="${r.picture}" style="position:absolute;left:${-r.offset.x / s}px;top:${-r.offset.y / s}px">`];
  for (const e of r.entries) {
    imgs.push(`<img src="${e.picture}" style="position:absolute;left:${e.x}px;top:${e.y}px;width:${e.w}px;height:${e.h}px;` +
      `z-index:${e.z};visibility:${e.visible ? 'visible' : 'hidden'}">`);
  }
  return `<!DOCTYPE html><html><body style="margin:0"><div style="position:relative;width:${r.width}px;height:${r.height}px;overflow:hidden">${imgs.join('')}</div></body></html>`;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function main() {
  let pkg = null;
  let dir = process.argv[2];
  if (!dir) { pkg = makePackage('nav'); dir = pkg.dir; }
  const plainFile = path.join(dir, 'zv-bench-plain.html');
  fs.writeFileSync(plainFile, plainPage(dir));
  const browser = await launch();
  try {
    const player = [], plain = [];
    for (let i = 0; i < RUNS; i++) {
      const p = await browser.newPage();
      await p.goto('file://' + path.join(dir, 'index.html'), { waitUntil: 'load' });
      await p.waitForFunction(() => window.zvPlayer !== undefined);
      player.push(await p.evaluate(async () => { await window.zvPlayer.ready(); return window.zvPlayer.firstShownAt(); }));
      await p.close();
      const q = await browser.newPage();
      await q.goto('file://' + plainFile, { waitUntil: 'load' });
      plain.push(await q.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
      await q.close();
    }
    const ratio = median(player) / Math.max(median(plain), 1e-3);
    console.log(`player_open ${median(player).toFixed(1)} ms, plain_page ${median(plain).toFixed(1)} ms`);
    console.log(`ratio player_open_vs_plain_page ${ratio.toFixed(2)}`);
  } finally {
    await browser.close();
    fs.rmSync(plainFile, { force: true });
    pkg?.remove();
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
