'use strict';
// Packages the program exported with its default settings for a phone, a tablet and a
// desktop project (the export library's end-to-end test sets ZV_HTML_LOOKS to a JSON list
// of {name, dir, picture, scale}: the package folder, the program's preview picture of its
// first page with the device frame, and the pictures' scale). Shown at a device pixel ratio
// equal to that scale, the player's stage (frame and page) must be the program's picture:
// frame and page at one size, the page filling the frame's screen. Without the variable
// there is nothing to open and the test is skipped.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { launch, pictureDifference } = require('../testlib/package.cjs');

const looks = process.env.ZV_HTML_LOOKS ? JSON.parse(process.env.ZV_HTML_LOOKS) : [];

test('the exported frame and page look as the program\'s preview', { skip: looks.length === 0 }, async () => {
  const browser = await launch();
  try {
    for (const look of looks) {
      const page = await browser.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      // Room for the widest frame at its own size: a wider one would be drawn smaller.
      await page.setViewport({ width: 2000, height: 1600, deviceScaleFactor: look.scale });
      await page.goto('file://' + path.join(look.dir, 'index.html'), { waitUntil: 'load' });
      await page.waitForFunction(() => window.zvPlayer !== undefined);
      await page.evaluate(() => window.zvPlayer.ready());
      const shot = await (await page.$('.zv-stage')).screenshot();
      // ZV_HTML_SHOTS keeps what the browser showed beside the program's picture, to be looked at.
      if (process.env.ZV_HTML_SHOTS) {
        fs.mkdirSync(process.env.ZV_HTML_SHOTS, { recursive: true });
        fs.writeFileSync(path.join(process.env.ZV_HTML_SHOTS, `${look.name}-player.png`), shot);
        fs.copyFileSync(look.picture, path.join(process.env.ZV_HTML_SHOTS, `${look.name}-program.png`));
      }
      const blank = await browser.newPage();
      const diff = await pictureDifference(blank, shot, fs.readFileSync(look.picture), { slack: 2 });
      await blank.close();
      assert.ok(diff < 3, `${look.name}: the player's stage differs from the program's preview by ${diff}`);
      assert.deepEqual(errors, [], look.name);
      await page.close();
    }
  } finally {
    await browser.close();
  }
});
