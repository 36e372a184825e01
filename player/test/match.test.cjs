'use strict';
// A package the program exported, each of whose pages it also drew in its own preview (the shell
// suite sets ZV_HTML_MATCH to {dir, scale, pages: [{name, id, picture}]}: the package folder, the
// pictures' scale, and per page the preview's first picture of it at that scale). One browser
// shows every page in turn at a device pixel ratio equal to the scale: the page on screen must be
// the preview's picture, with nothing the preview hides drawn (a closed popup, a placeholder, an
// editing mark) and nothing it shows missing. Every page is looked at before the test fails, and
// the failure names them all. A page may carry "steps": clicks at page points, made with the mouse
// as a user makes them, each followed by the page the preview went to ("page") or by the preview's
// picture after the same click ("picture"). A page taller than the device's screen ("top") is
// compared where the preview first shows it: its top, a screen high. Without the variable there is
// nothing to open and the test is skipped.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { launch } = require('../testlib/package.cjs');
const { decodePng } = require('../testlib/png.cjs');

const match = process.env.ZV_HTML_MATCH ? JSON.parse(process.env.ZV_HTML_MATCH) : null;

/** Pixels of two PNGs whose channels differ by more than `tolerance` (colours over white, as
 *  shown); -1 when the sizes differ by more than a pixel (a fractional size's rounding). */
function differingPixels(pngA, pngB, tolerance, top = false) {
  const a = decodePng(pngA), b = decodePng(pngB);
  if (Math.abs(a.width - b.width) > 1 || (top ? a.height + 1 < b.height : Math.abs(a.height - b.height) > 1)) {
    return { count: -1, at: null };
  }
  const w = Math.min(a.width, b.width), h = Math.min(a.height, b.height);
  let count = 0, at = null;
  const A = a.data, B = b.data;
  for (let y = 0; y < h; y++) {
    for (let x = 0, i = y * a.width * 4, j = y * b.width * 4; x < w; x++, i += 4, j += 4) {
      let d;
      if (A[i + 3] === 255 && B[j + 3] === 255) {
        d = Math.max(Math.abs(A[i] - B[j]), Math.abs(A[i + 1] - B[j + 1]), Math.abs(A[i + 2] - B[j + 2]));
      } else {
        // Each pixel as it shows over white.
        d = 0;
        for (let c = 0; c < 3; c++) {
          const va = (A[i + c] * A[i + 3] + 255 * (255 - A[i + 3])) / 255;
          const vb = (B[j + c] * B[j + 3] + 255 * (255 - B[j + 3])) / 255;
          d = Math.max(d, Math.abs(va - vb));
        }
      }
      if (d > tolerance) {
        if (!at) at = { x, y };
        count++;
      }
    }
  }
  return { count, at };
}

/** A tab of the package, ready; what the browser reports goes to AProblems. */
async function openPackage(browser, problems) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  page.on('requestfailed', (r) => problems.push(`missing ${r.url()}`));
  await page.setViewport({ width: 1600, height: 1600, deviceScaleFactor: match.scale });
  await page.goto('file://' + path.join(match.dir, 'index.html'), { waitUntil: 'load' });
  await page.waitForFunction(() => window.zvPlayer !== undefined);
  await page.evaluate(() => window.zvPlayer.ready());
  return page;
}

test('every exported page shows in chromium as the preview first draws it', { skip: match === null }, async () => {
  const browser = await launch();
  const differing = [];
  const problems = [];
  const spent = { show: 0, shot: 0, compare: 0 };
  const since = (t) => Number(process.hrtime.bigint() - t) / 1e6;
  /** Shows each page of the list in the tab, one after the other, and compares it. */
  const look = async (page, pages) => {
    for (const p of pages) {
      let t = process.hrtime.bigint();
      // The player's own page switch, as its page list makes it.
      const shown = await page.evaluate(async (id) => {
        const player = window.zvPlayer.player;
        if (window.zvPlayer.page() !== id && !(await player.show(id, null))) return false;
        await player.current.ready;
        return window.zvPlayer.page() === id;
      }, p.id);
      if (!shown) {
        differing.push(`${p.name}: not shown`);
        continue;
      }
      spent.show += since(t);
      t = process.hrtime.bigint();
      const shot = Buffer.from(await (await page.$(`.zv-page[data-page="${p.id}"]`)).screenshot());
      spent.shot += since(t);
      t = process.hrtime.bigint();
      const picture = fs.readFileSync(p.picture);
      // Pixels of the same pictures, composed again: only antialiasing of edges may move a little.
      const { count, at } = differingPixels(shot, picture, 48, p.top === true);
      spent.compare += since(t);
      if (process.env.ZV_HTML_SHOTS && count !== 0) {
        fs.mkdirSync(process.env.ZV_HTML_SHOTS, { recursive: true });
        fs.writeFileSync(path.join(process.env.ZV_HTML_SHOTS, `${p.name}-player.png`), shot);
        fs.copyFileSync(p.picture, path.join(process.env.ZV_HTML_SHOTS, `${p.name}-preview.png`));
      }
      if (count < 0) differing.push(`${p.name}: the page shows at another size`);
      else if (count > 40) differing.push(`${p.name}: ${count} pixels differ, the first at (${at.x}, ${at.y})`);
      if (p.top === true) {
        // The rest of the page is reached as in the preview: the device's screen scrolls.
        const scrolled = await page.evaluate(() => {
          const s = document.querySelector('.zv-screen');
          // Without a device around it the page shows as high as it is, in the window.
          if (!s.classList.contains('zv-in-shell')) return true;
          s.scrollTop = s.scrollHeight;
          const moved = s.scrollTop > 0;
          s.scrollTop = 0;
          return moved;
        });
        if (!scrolled) differing.push(`${p.name}: the page taller than the screen does not scroll`);
      }
      for (const [n, step] of (p.steps || []).entries()) {
        const label = `${p.name}, step ${n + 1}`;
        // Each step starts on the page: one that went elsewhere leaves the next still looked at.
        await page.evaluate(async (id) => {
          const player = window.zvPlayer.player;
          if (window.zvPlayer.page() !== id) await player.show(id, null);
          await player.current.ready;
        }, p.id);
        const box = await page.$eval(`.zv-page[data-page="${p.id}"]`, (e) => { const r = e.getBoundingClientRect(); return { x: r.left, y: r.top }; });
        await page.mouse.click(box.x + step.click.x, box.y + step.click.y);
        // The run time starts 10 ms after the click, a link is followed 10 ms after it.
        await new Promise((r) => setTimeout(r, 50));
        await page.waitForFunction(() => !window.zvPlayer.running(), { timeout: 20000 });
        if (step.page) {
          const went = await page.waitForFunction((id) => window.zvPlayer.page() === id && !window.zvPlayer.running(),
            { timeout: 20000 }, step.page).then(() => true, () => false);
          if (!went) differing.push(`${label}: page ${await page.evaluate(() => window.zvPlayer.page())} shown, not ${step.page}`);
        }
        if (step.picture) {
          const el = await page.$(`.zv-page[data-page="${p.id}"]`);
          if (!el) {
            differing.push(`${label}: page ${await page.evaluate(() => window.zvPlayer.page())} shown instead`);
            continue;
          }
          // A look's new picture is photographed once the browser has read it: on a loaded machine that takes a moment.
          await el.$$eval('img', (l) => Promise.all(l.map((i) => i.decode().catch(() => {}))));
          const now = Buffer.from(await el.screenshot());
          const after = differingPixels(now, fs.readFileSync(step.picture), 48);
          if (process.env.ZV_HTML_SHOTS && after.count !== 0) {
            fs.mkdirSync(process.env.ZV_HTML_SHOTS, { recursive: true });
            fs.writeFileSync(path.join(process.env.ZV_HTML_SHOTS, `${p.name}-step${n + 1}-player.png`), now);
            fs.copyFileSync(step.picture, path.join(process.env.ZV_HTML_SHOTS, `${p.name}-step${n + 1}-preview.png`));
          }
          if (after.count < 0) differing.push(`${label}: the page shows at another size`);
          else if (after.count > 40) differing.push(`${label}: ${after.count} pixels differ, the first at (${after.at.x}, ${after.at.y})`);
        }
      }
    }
  };
  try {
    // One tab: headless chromium draws only the tab in front.
    const page = await openPackage(browser, problems);
    await look(page, match.pages);
    await page.close();
    console.log(`${match.pages.length} pages: shown in ${Math.round(spent.show)} ms, screenshots ${Math.round(spent.shot)} ms, ` +
      `compared in ${Math.round(spent.compare)} ms`);
  } finally {
    await browser.close();
  }
  assert.deepEqual(problems, [], 'what the browser reported');
  assert.deepEqual(differing, [], 'pages that differ from the preview');
});
