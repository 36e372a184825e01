'use strict';
// An image carousel the program exported (the export library's HtmlCarousel test sets
// ZV_HTML_CAROUSEL to {name, dir, pictures, count, linked, indicator, interval, box, dots, next}: the
// package folder, the program's preview picture of the page with each picture shown, and where
// the carousel and its indicators lie on the page). The player must show the carousel as the
// preview paints it, and its indicators must follow the picture shown through automatic play, a
// press on an indicator and a swipe. Without the variable there is nothing to open and the test
// is skipped.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { launch, open, advance } = require('../testlib/package.cjs');
const { decodePng } = require('../testlib/png.cjs');

const look = process.env.ZV_HTML_CAROUSEL ? JSON.parse(process.env.ZV_HTML_CAROUSEL) : null;

/** Pixels inside the box where the two pictures differ by more than a rounding in some channel. */
function differingPixels(a, b, box) {
  const pa = decodePng(a), pb = decodePng(b);
  if (pa.width !== pb.width || pa.height !== pb.height) return Infinity;
  let n = 0;
  for (let y = Math.floor(box.y); y < Math.ceil(box.y + box.h); y++) {
    for (let x = Math.floor(box.x); x < Math.ceil(box.x + box.w); x++) {
      const i = (y * pa.width + x) * 4;
      if ([0, 1, 2].some((c) => Math.abs(pa.data[i + c] - pb.data[i + c]) > 40)) n++;
    }
  }
  return n;
}

const centre = (r) => ({ x: r.x + r.w / 2, y: r.y + r.h / 2 });

test('the exported carousel shows and moves its indicators as the preview does', { skip: !look }, async () => {
  const browser = await launch();
  try {
    const s = await open(browser, { url: 'file://' + path.join(look.dir, 'index.html') }, { clockFromStart: true });
    const { page } = s;
    const screen = await page.$('.zv-screen');
    const origin = await screen.evaluate((e) => { const r = e.getBoundingClientRect(); return { x: r.left, y: r.top }; });
    const at = (p) => ({ x: origin.x + p.x, y: origin.y + p.y });
    let step = 0;
    /** The screen against the program's preview with picture k shown, inside the carousel. */
    const showsAsProgram = async (k, when) => {
      const shot = await screen.screenshot();
      if (process.env.ZV_HTML_SHOTS) {
        fs.mkdirSync(process.env.ZV_HTML_SHOTS, { recursive: true });
        fs.writeFileSync(path.join(process.env.ZV_HTML_SHOTS, `${look.name}-${step}-player.png`), shot);
        fs.copyFileSync(look.pictures[k], path.join(process.env.ZV_HTML_SHOTS, `${look.name}-${step}-program.png`));
      }
      step++;
      const n = differingPixels(shot, fs.readFileSync(look.pictures[k]), look.box);
      assert.ok(n <= 40, `${look.name}, ${when}: ${n} pixels of the carousel differ from the preview with picture ${k} shown`);
    };
    await showsAsProgram(0, 'as the page opens');
    const carousel = () => page.evaluate(() => window.zvPlayer.carousel('CAR'));
    const state = await carousel();
    assert.ok(state, 'the player plays the carousel');
    if (look.count === 0) {
      assert.equal(state.index, -1);
      assert.equal(state.indicator, null);
      return;
    }
    assert.equal(state.index, 0);
    assert.equal(state.indicator !== null, look.indicator, 'the indicators show as the setting says');

    // Automatic play: the next picture after the interval, its indicator current.
    await advance(page, look.interval + 400);
    const played = look.count >= 2 ? 1 : 0;
    assert.equal((await carousel()).index, played);
    await showsAsProgram(played, 'after the interval');
    if (!look.indicator || look.count < 2) return;

    // A press on the last indicator shows the last picture.
    const last = look.count - 1;
    const dot = at(centre(look.dots[last]));
    await page.mouse.click(dot.x, dot.y);
    await advance(page, 400);
    assert.equal((await carousel()).index, last);
    await showsAsProgram(last, 'after a press on the last indicator');

    // A swipe to the right shows the picture before.
    const mid = at(centre(look.box));
    await page.mouse.move(mid.x - 40, mid.y);
    await page.mouse.down();
    await page.mouse.move(mid.x + 40, mid.y, { steps: 4 });
    await page.mouse.up();
    await advance(page, 400);
    assert.equal((await carousel()).index, last - 1);
    await showsAsProgram(last - 1, 'after a swipe to the right');

    // The next arrow shows while the pointer is on it (indicators across only).
    const arrowShown = () => page.evaluate(() =>
      [...document.querySelectorAll('[data-entry="CAR"] > .zv-carousel-arrow')].filter((e) => !e.hidden).map((e) => e.dataset.arrow));
    if (look.next) {
      const n = at(centre(look.next));
      await page.mouse.move(n.x, n.y);
      assert.deepEqual(await arrowShown(), ['next']);
      await page.mouse.move(mid.x, mid.y);
      assert.deepEqual(await arrowShown(), []);
    } else {
      assert.deepEqual(await arrowShown(), []);
    }
    // A click that is no swipe reaches the picture shown: its link goes back, and there is no page before.
    if (look.linked) {
      await page.mouse.click(mid.x, mid.y);
      await advance(page, 50);
      assert.equal(await page.evaluate(() => document.querySelector('.zv-toast')?.textContent ?? null), 'No previous step');
    }
    const base = 'file://' + look.dir + '/';
    for (const url of s.requests) assert.ok(url.startsWith(base), `request outside the package: ${url}`);
    assert.deepEqual(s.errors, []);
  } finally {
    await browser.close();
  }
});
