'use strict';
// A package the program exported (the export library's end-to-end test sets
// ZV_HTML_EXPORTED to its folder, ZV_HTML_WHOLE to the program's whole-page
// pictures, ZV_HTML_PAGES to the two page IDs and ZV_HTML_PANELS to the stacked
// panel's panels in order): the player shows what the
// program painted and plays links and interactions to the run time's end.
// Without those variables there is nothing to open and the test is skipped.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { launch, open, clickEntry, pictureDifference } = require('../testlib/package.cjs');

const dir = process.env.ZV_HTML_EXPORTED;
const [A, B] = (process.env.ZV_HTML_PAGES || '').split(',');

/** The page's entries as the exporter described them. */
function entries(pageId) {
  return JSON.parse(fs.readFileSync(path.join(dir, 'render', `${pageId}.json`), 'utf8')).entries;
}

async function screenMatches(browser, page, pageId) {
  const shot = await (await page.$('.zv-screen')).screenshot();
  // ZV_HTML_SHOTS keeps what the browser showed, to be looked at beside the program's picture.
  if (process.env.ZV_HTML_SHOTS) {
    fs.mkdirSync(process.env.ZV_HTML_SHOTS, { recursive: true });
    fs.writeFileSync(path.join(process.env.ZV_HTML_SHOTS, `${pageId}.png`), shot);
    fs.copyFileSync(path.join(process.env.ZV_HTML_WHOLE, `${pageId}.png`), path.join(process.env.ZV_HTML_SHOTS, `${pageId}-program.png`));
  }
  const whole = fs.readFileSync(path.join(process.env.ZV_HTML_WHOLE, `${pageId}.png`));
  const blank = await browser.newPage();
  const diff = await pictureDifference(blank, shot, whole);
  await blank.close();
  assert.ok(diff < 3, `page ${pageId} differs from the program's picture by ${diff}`);
}

/** The colour in the middle of a PNG, read in the browser. */
async function centreColour(browser, png) {
  const blank = await browser.newPage();
  const rgb = await blank.evaluate(async (src) => {
    const img = await new Promise((res, rej) => { const i = new Image(); i.onload = () => res(i); i.onerror = rej; i.src = src; });
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return [...g.getImageData(img.width >> 1, img.height >> 1, 1, 1).data.slice(0, 3)];
  }, 'data:image/png;base64,' + png.toString('base64'));
  await blank.close();
  return rgb;
}

const shown = (page, id) => page.evaluate((i) => window.zvPlayer.entry(i)?.shown, id);
// The player's clock is the test's: what a click starts plays out in clock steps, however busy the
// machine (on the browser's time a loaded machine let a transition start and end between two looks).
// Waits poll on a timer, not on frames, which a page behind another page may not get.
const POLL = { polling: 50, timeout: 60000 };
// One step per call, so what a step resolves (the end of a transition) settles before the next look.
async function playOut(page) {
  for (let i = 0; i < 400; ++i) {
    if (!(await page.evaluate(() => window.zvPlayer.running()))) return false;
    await page.evaluate(() => window.zvPlayer.clock.advance(50));
  }
  return page.evaluate(() => window.zvPlayer.running());
}
async function clickAndPlayOut(page, id) {
  await clickEntry(page, id);
  assert.equal(await playOut(page), false, `what ${id} started plays to its end`);
}

test('the exported package plays as the preview does', { skip: !dir }, async () => {
  const browser = await launch();
  try {
    const s = await open(browser, { url: 'file://' + path.join(dir, 'index.html') }, { manualClock: true });
    const { page } = s;
    assert.equal(await page.evaluate(() => window.zvPlayer.page()), A);
    await screenMatches(browser, page, A);

    // Show and hide end as the run time ends them.
    assert.equal(await shown(page, 'BOX'), true);
    await clickAndPlayOut(page, 'HIDE');
    assert.equal(await shown(page, 'BOX'), false);
    await clickAndPlayOut(page, 'SHOW');
    assert.equal(await shown(page, 'BOX'), true);
    assert.equal((await page.evaluate(() => window.zvPlayer.entry('BOX'))).opacity, 1);

    // The stacked panel opens on its last panel; the switch to the first shows it alone.
    const panels = entries(A).filter((e) => e.parent === 'STACK');
    const [first, second] = process.env.ZV_HTML_PANELS.split(',').map((id) => panels.find((e) => e.id === id));
    assert.ok(first && second, 'both panels are entries');
    assert.deepEqual([await shown(page, first.id), await shown(page, second.id)], [false, true]);
    await clickAndPlayOut(page, 'SW');
    assert.deepEqual([await shown(page, first.id), await shown(page, second.id)], [true, false]);

    // A colour command shows the look the program painted for its end.
    const swatch = await page.$('.zv-page:last-child [data-entry="SWATCH"]');
    assert.deepEqual(await centreColour(browser, await swatch.screenshot()), [255, 128, 128]);
    await clickAndPlayOut(page, 'COLOR');
    await page.waitForFunction(() => /\/looks\//.test(window.zvPlayer.entry('SWATCH').picture), POLL);
    // The picture is looked at once the browser has it: a loaded machine takes a moment to read the file.
    await swatch.$eval('img', (img) => img.decode());
    assert.deepEqual(await centreColour(browser, await swatch.screenshot()), [0, 255, 0]);

    // The link pushes the target page in (held half way while the clock waits), then it shows as
    // the program paints it; back returns.
    await clickEntry(page, 'GO');
    await page.evaluate(() => window.zvPlayer.clock.advance(10));
    await page.waitForFunction(() => document.querySelectorAll('.zv-page').length === 2, POLL);
    assert.equal(await playOut(page), false, 'the push plays to its end');
    await page.waitForFunction((b) => window.zvPlayer.page() === b && document.querySelectorAll('.zv-page').length === 1,
      POLL, B);
    await screenMatches(browser, page, B);
    await clickEntry(page, 'BACK');
    await page.evaluate(() => window.zvPlayer.clock.advance(10));
    await page.waitForFunction((a) => window.zvPlayer.page() === a && document.querySelectorAll('.zv-page').length === 1,
      POLL, A);
    assert.equal(await playOut(page), false);

    const base = 'file://' + dir + '/';
    for (const url of s.requests) assert.ok(url.startsWith(base), `request outside the package: ${url}`);
    assert.deepEqual(s.errors, []);
  } finally {
    await browser.close();
  }
});
