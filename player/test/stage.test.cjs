'use strict';
// Packages the program exported for the choices of its new-project dialog (the shell's sweep sets
// ZV_HTML_STAGES to a JSON list of {name, dir, page: {w, h}, frame: {w, h, x, y} or null}, in page
// units): the player opens each with no error in the console and no file missing, and shows the
// first page at its size, filling the frame's screen at the frame's offset (frame and page at one
// scale), or on its own when the project has no frame. Without the variable there is nothing to
// open and the test is skipped.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const { launch } = require('../testlib/package.cjs');

const stages = process.env.ZV_HTML_STAGES ? JSON.parse(process.env.ZV_HTML_STAGES) : [];

/** Equal to a hundredth of a unit: the pictures' sizes are whole picture pixels at their scale. */
function near(a, b) {
  return Math.abs(a - b) < 0.01;
}

test('the exported page shows in its frame at one scale, with nothing missing', { skip: stages.length === 0 }, async () => {
  const browser = await launch();
  try {
    for (const s of stages) {
      const page = await browser.newPage();
      const problems = [];
      page.on('pageerror', (e) => problems.push(String(e)));
      page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
      page.on('requestfailed', (r) => problems.push(`missing ${r.url()}`));
      await page.setViewport({ width: 1600, height: 1000 });
      await page.goto('file://' + path.join(s.dir, 'index.html'), { waitUntil: 'load' });
      await page.waitForFunction(() => window.zvPlayer !== undefined);
      await page.evaluate(() => window.zvPlayer.ready());
      const got = await page.evaluate(() => {
        const box = (e) => {
          if (!e) return null;
          const r = e.getBoundingClientRect();
          return { x: r.left, y: r.top, w: r.width, h: r.height };
        };
        return { frame: box(document.querySelector('.zv-shell')), screen: box(document.querySelector('.zv-screen')),
          page: window.zvPlayer.page() };
      });
      await page.close();
      assert.deepEqual(problems, [], `${s.name}: what the browser reported`);
      assert.notEqual(got.page, null, `${s.name}: a page shows`);
      assert.ok(got.screen && near(got.screen.w, s.page.w) && near(got.screen.h, s.page.h),
        `${s.name}: the page shows at ${s.page.w} x ${s.page.h}, not ${JSON.stringify(got.screen)}`);
      if (!s.frame) {
        assert.equal(got.frame, null, `${s.name}: no frame`);
        continue;
      }
      assert.ok(got.frame, `${s.name}: a frame`);
      assert.ok(near(got.frame.w, s.frame.w) && near(got.frame.h, s.frame.h),
        `${s.name}: the frame shows at ${s.frame.w} x ${s.frame.h}, not ${got.frame.w} x ${got.frame.h}`);
      const at = { x: got.screen.x - got.frame.x, y: got.screen.y - got.frame.y };
      assert.ok(near(at.x, s.frame.x) && near(at.y, s.frame.y),
        `${s.name}: the page lies at (${s.frame.x}, ${s.frame.y}) in its frame, not (${at.x}, ${at.y})`);
    }
  } finally {
    await browser.close();
  }
});
