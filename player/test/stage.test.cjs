'use strict';
// Packages the program exported for the choices of its new-project dialog (the shell's sweep sets
// ZV_HTML_STAGES to a JSON list of {name, dir, page: {w, h}, frame: {w, h, x, y} or null}, in page
// units): the player opens each with no error in the console and no file missing, and shows the
// first page at its size, filling the frame's screen at the frame's offset (frame and page at one
// scale), or on its own when the project has no frame. In windows 1000 and 1400 wide a frame stands
// centred in the room beside the control panel, drawn smaller when it is wider than that room, the
// page still filling its screen; a page without a frame is centred when it fits and starts at the
// room's left edge when it does not. Without the variable there is nothing to open and the test is
// skipped.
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
      // Room for the widest frame at its own size beside the control panel.
      await page.setViewport({ width: 2000, height: 1000 });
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
      const placed = [];
      for (const width of [1000, 1400]) {
        await page.setViewport({ width, height: 900 });
        // The player follows the window's resize before the next frame.
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        placed.push({ width, ...await page.evaluate(() => {
          const box = (e) => {
            if (!e) return null;
            const r = e.getBoundingClientRect();
            return { x: r.left, y: r.top, w: r.width, h: r.height };
          };
          const panel = box(document.querySelector('.zv-panel'));
          return { frame: box(document.querySelector('.zv-shell')), screen: box(document.querySelector('.zv-screen')),
            roomLeft: panel ? panel.x + panel.w : 0, roomRight: document.documentElement.clientWidth };
        }) });
      }
      await page.close();
      assert.deepEqual(problems, [], `${s.name}: what the browser reported`);
      assert.notEqual(got.page, null, `${s.name}: a page shows`);
      assert.ok(got.screen && near(got.screen.w, s.page.w) && near(got.screen.h, s.page.h),
        `${s.name}: the page shows at ${s.page.w} x ${s.page.h}, not ${JSON.stringify(got.screen)}`);
      for (const p of placed) {
        const shown = s.frame ? p.frame : p.screen;
        const left = shown.x - p.roomLeft, right = p.roomRight - (shown.x + shown.w);
        const room = p.roomRight - p.roomLeft;
        const where = `${s.name} in a window ${p.width} wide`;
        if (!s.frame && s.page.w > room) {
          assert.ok(Math.abs(left) < 0.5, `${where}: a page wider than the room starts at its left edge, not ${left} from it`);
          continue;
        }
        assert.ok(left > -0.5 && right > -0.5, `${where}: the stage runs off the room (${left} left, ${right} right)`);
        assert.ok(Math.abs(left - right) <= 1, `${where}: not centred (${left} left, ${right} right)`);
        if (!s.frame) continue;
        // Drawn smaller only when it must be, frame and page at one scale.
        const k = p.frame.w / s.frame.w;
        assert.ok(Math.abs(k - Math.min(1, room / s.frame.w)) < 0.001, `${where}: drawn at ${k}`);
        assert.ok(near(p.frame.h, s.frame.h * k), `${where}: the frame's height ${p.frame.h} at ${k}`);
        assert.ok(near(p.screen.w, s.page.w * k) && near(p.screen.h, s.page.h * k), `${where}: the page ${JSON.stringify(p.screen)} at ${k}`);
        assert.ok(near(p.screen.x - p.frame.x, s.frame.x * k) && near(p.screen.y - p.frame.y, s.frame.y * k),
          `${where}: the page lies at (${p.screen.x - p.frame.x}, ${p.screen.y - p.frame.y}) in its frame at ${k}`);
      }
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
