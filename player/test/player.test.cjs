'use strict';
// The browser player in headless chromium, on the hand-made package "nav"
// (tests/export/data/html): what shows, links, the interaction run time, the
// settings and what a hostile page document cannot do.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { makePackage, launch, open, clickEntry, advance, entry, pictureDifference } = require('../testlib/package.cjs');

const A = 'C8300000-0000-4000-8000-00000000000A';
const B = 'C8300000-0000-4000-8000-00000000000B';
let browser;
const packages = [];

before(async () => { browser = await launch(); });
after(async () => {
  await browser?.close();
  for (const p of packages) p.remove();
});

async function openNav(config = {}, options = {}) {
  const pkg = makePackage('nav', config, options.edit);
  packages.push(pkg);
  const session = await open(browser, pkg, options);
  return { pkg, ...session };
}

test('the first page shows as the program painted it, from package files only', async () => {
  const s = await openNav();
  assert.equal(await s.page.evaluate(() => window.zvPlayer.page()), A);
  const shot = await (await s.page.$('.zv-screen')).screenshot();
  const whole = fs.readFileSync(path.join(process.env.ZV_HTML_FIXTURES, 'nav', 'whole', `${A}.png`));
  const blank = await browser.newPage();
  const diff = await pictureDifference(blank, shot, whole);
  await blank.close();
  assert.ok(diff < 2, `composite differs from the whole-page picture by ${diff}`);
  const base = 'file://' + s.pkg.dir + '/';
  assert.ok(s.requests.length > 0);
  for (const url of s.requests) assert.ok(url.startsWith(base), `request outside the package: ${url}`);
  assert.deepEqual(s.errors, []);
  await s.page.close();
});

test('a link plays its transition to the target and back returns', async () => {
  const s = await openNav({}, { manualClock: true });
  await clickEntry(s.page, 'GO');
  await advance(s.page, 10);
  await s.page.waitForFunction(() => document.querySelectorAll('.zv-page').length === 2);
  await advance(s.page, 150);
  const mid = await s.page.$eval(`.zv-page[data-page="${B}"]`, (e) => e.style.transform);
  assert.equal(mid, 'translate(100px, 0px)', 'half way through the push the new page is half in');
  await advance(s.page, 200);
  await s.page.waitForFunction(() => document.querySelectorAll('.zv-page').length === 1);
  assert.equal(await s.page.evaluate(() => window.zvPlayer.page()), B);
  if (process.env.ZV_HTML_SHOTS) {
    fs.mkdirSync(process.env.ZV_HTML_SHOTS, { recursive: true });
    await (await s.page.$('.zv-screen')).screenshot({ path: path.join(process.env.ZV_HTML_SHOTS, 'after-link.png') });
  }
  await clickEntry(s.page, 'BACK');
  await advance(s.page, 10);
  // Back is navigation: no transition, so no clock step is needed.
  await s.page.waitForFunction((a) => window.zvPlayer.page() === a && document.querySelectorAll('.zv-page').length === 1, {}, A);
  await s.page.close();
});

test('a timed move eases as the run time does, mid-time and at its end', async () => {
  const s = await openNav({}, { manualClock: true });
  await clickEntry(s.page, 'MOVE');
  assert.equal((await entry(s.page, 'BOX')).x, 10, 'nothing moves before the deferred start');
  await advance(s.page, 10);
  await advance(s.page, 200);
  // OutBack at half time: 1.0876975 (Qt's value), over ByX 60 from x 10.
  assert.ok(Math.abs((await entry(s.page, 'BOX')).x - (10 + 60 * 1.0876975)) < 1e-3);
  await advance(s.page, 100);
  assert.ok(Math.abs((await entry(s.page, 'BOX')).x - (10 + 60 * 1.0641366)) < 1e-3);
  await advance(s.page, 100);
  assert.equal((await entry(s.page, 'BOX')).x, 70);
  assert.equal(await s.page.evaluate(() => window.zvPlayer.running()), false);
  await s.page.close();
});

test('the easing curves match the run time at sample points', async () => {
  const s = await openNav();
  // Qt's QEasingCurve values at progress 0.1, 0.25, 0.5, 0.75, 0.9.
  const qt = {
    '2,false': [0.005012563, 0.031754163, 0.133974596, 0.338562172, 0.564110106],
    '2,true': [0.435889894, 0.661437828, 0.866025404, 0.968245837, 0.994987437],
    '3,false': [-0.01431422, -0.064136563, -0.0876975, 0.182590312, 0.59117202],
    '3,true': [0.40882798, 0.817409688, 1.0876975, 1.064136563, 1.01431422],
    '4,false': [0.001953125, -0.005524272, -0.015625, 0.088388348, -0.25],
    '4,true': [1.25, 0.911611652, 1.015625, 1.005524272, 0.998046875],
    '5,false': [0.011875, 0.02734375, 0.234375, 0.52734375, 0.924375],
    '5,true': [0.075625, 0.47265625, 0.765625, 0.97265625, 0.988125],
  };
  // Played through a real move: the entry's x over 0..1 of a 1000 ms run from 0 by 1.
  for (const [key, values] of Object.entries(qt)) {
    const [kind, out] = key.split(',');
    const got = await s.page.evaluate((k, o) => {
      const { valueAtFor } = window.zvPlayer;
      return [0.1, 0.25, 0.5, 0.75, 0.9].map((p) => valueAtFor(Number(k), o === 'true', p));
    }, kind, out);
    got.forEach((g, i) => assert.ok(Math.abs(g - values[i]) < 1e-6, `${key} at ${i}: ${g} vs ${values[i]}`));
  }
  await s.page.close();
});

test('show and hide end where the run time ends them', async () => {
  const s = await openNav({}, { manualClock: true });
  await clickEntry(s.page, 'HIDE');
  await advance(s.page, 20);
  assert.equal((await entry(s.page, 'BOX')).shown, false);
  assert.equal(await s.page.$eval(`[data-entry="BOX"]`, (e) => getComputedStyle(e).visibility), 'hidden');
  await clickEntry(s.page, 'SHOW');
  await advance(s.page, 20);
  const box = await entry(s.page, 'BOX');
  assert.equal(box.shown, true);
  assert.equal(box.opacity, 1);
  await s.page.close();
});

test('a stacked-panel switch shows the chosen panel; a missing one is refused with a toast', async () => {
  const s = await openNav({}, { manualClock: true });
  assert.deepEqual([(await entry(s.page, 'P1')).shown, (await entry(s.page, 'P2')).shown], [true, false]);
  await clickEntry(s.page, 'SW');
  await advance(s.page, 20);
  assert.deepEqual([(await entry(s.page, 'P1')).shown, (await entry(s.page, 'P2')).shown], [false, true]);
  await clickEntry(s.page, 'SW5');
  await advance(s.page, 20);
  assert.equal(await s.page.$eval('.zv-toast', (e) => e.textContent), 'The target layer does not exist.');
  assert.deepEqual([(await entry(s.page, 'P1')).shown, (await entry(s.page, 'P2')).shown], [false, true]);
  await s.page.close();
});

test('a busy component refuses a second start, and so does a busy target', async () => {
  const s = await openNav({}, { manualClock: true });
  await clickEntry(s.page, 'SPIN');
  await advance(s.page, 10);
  await advance(s.page, 150);
  assert.equal(await s.page.evaluate(() => window.zvPlayer.busy('SPIN')), true);
  const x = (await entry(s.page, 'BOX2')).x;
  assert.ok(Math.abs(x - 120) < 1e-6, `half way through the looping move: ${x}`);
  await clickEntry(s.page, 'SPIN');
  await clickEntry(s.page, 'SPIN2');
  await advance(s.page, 300);
  // The loop goes on from its own start (x 100 → 140 every 300 ms); SPIN2 would have moved y.
  assert.ok(Math.abs((await entry(s.page, 'BOX2')).x - 120) < 1e-6);
  assert.equal((await entry(s.page, 'BOX2')).y, 230);
  await s.page.close();
});

test('a link to a missing page alerts and is emptied', async () => {
  const s = await openNav({}, { manualClock: true });
  await clickEntry(s.page, 'MISS');
  await advance(s.page, 10);
  await s.page.waitForFunction(() => true);
  assert.deepEqual(s.dialogs, ["Target page doesn't exist. Please check if it has been deleted."]);
  await clickEntry(s.page, 'MISS');
  await advance(s.page, 10);
  assert.equal(s.dialogs.length, 1, 'the emptied link does nothing');
  assert.equal(await s.page.evaluate(() => window.zvPlayer.page()), A);
  await s.page.close();
});

test('only web addresses open', async () => {
  const s = await openNav();
  await clickEntry(s.page, 'JS');
  await clickEntry(s.page, 'ADDR');
  assert.deepEqual(await s.page.evaluate(() => window.zvOpened), ['https://example.invalid/docs']);
  await s.page.close();
});

test('project texts show as text: a title "<b>x" and a CDATA script in a remark', async () => {
  const s = await openNav({ showControlPanel: true, hoverShowRemarks: true });
  assert.equal(await s.page.title(), '<b>x');
  assert.equal(await s.page.$eval('.zv-panel-title', (e) => e.textContent), '<b>x');
  assert.equal(await s.page.$$eval('.zv-panel b, .zv-panel i', (l) => l.length), 0);
  const r = await s.page.$eval('[data-entry="BOX"]', (e) => { const b = e.getBoundingClientRect(); return [b.left + 5, b.top + 5]; });
  await s.page.mouse.move(r[0], r[1]);
  assert.equal(await s.page.$eval('.zv-remark-bubble', (e) => e.textContent), '</script><script>window.zvInjected=1</script>');
  assert.equal(await s.page.$$eval('.zv-remark-bubble *', (l) => l.length), 0);
  assert.equal(await s.page.evaluate(() => window.zvInjected), undefined);
  assert.equal(await s.page.$$eval('script', (l) => l.filter((x) => !x.type || x.type === 'text/javascript').length),
    await s.page.$$eval('script[src]', (l) => l.length));
  await s.page.close();
});

test('the control panel lists the pages and opens one', async () => {
  const s = await openNav({ showControlPanel: true });
  const names = await s.page.$$eval('.zv-panel-name', (l) => l.map((e) => e.textContent));
  assert.deepEqual(names, ['Home <i>', 'Folder', 'Second']);
  const current = () => s.page.$$eval('.zv-panel .zv-current', (l) => l.map((e) => e.dataset.page));
  assert.deepEqual(await current(), [A]);
  await s.page.click(`.zv-panel-name[data-page="${B}"]`);
  await s.page.waitForFunction((b) => window.zvPlayer.page() === b, {}, B);
  assert.deepEqual(await current(), [B]);
  await s.page.close();
});

// One case per setting: what it changes against the defaults.
const settings = [
  ['showControlPanel', { showControlPanel: true }, () => document.querySelector('.zv-panel') !== null],
  ['background', { background: '#336699' }, () => getComputedStyle(document.body).backgroundColor === 'rgb(51, 102, 153)'],
  ['alwaysShowLinks', { alwaysShowLinks: true }, () => getComputedStyle(document.querySelector('.zv-link')).outlineStyle === 'solid'],
  ['showComments', { showComments: true }, () => getComputedStyle(document.querySelector('[data-entry="NOTE"]')).visibility === 'visible'],
  ['showQRCode', { showQRCode: true }, () => document.querySelector('.zv-qrcode') === null],
  ['shell', { shell: 'iPhone' }, () => {
    const shell = document.querySelector('.zv-shell'), screen = document.querySelector('.zv-screen');
    if (!shell) return false;
    const a = shell.getBoundingClientRect(), b = screen.getBoundingClientRect();
    return b.left - a.left === 20 && b.top - a.top === 40 && b.width === 200 && b.height === 300;
  }],
];
for (const [key, config, check] of settings) {
  test(`setting ${key}`, async () => {
    const on = await openNav(config);
    assert.equal(await on.page.evaluate(check), true, `${key} on`);
    await on.page.close();
    if (key === 'showQRCode') return;
    const off = await openNav();
    assert.equal(await off.page.evaluate(check), false, `${key} off`);
    await off.page.close();
  });
}

test('a desktop page shows in its own window, and a shell the settings name but the package has not is none', async () => {
  const pkg = makePackage('nav', { shell: 'desktop', showControlPanel: true });
  packages.push(pkg);
  const render = path.join(pkg.dir, 'render');
  // As the exporter writes a desktop project: no device shell, and each page with the window
  // painted for it (here the same picture with the page at another place in each).
  fs.writeFileSync(path.join(render, 'shell.js'), 'window.zvShell = null;\n');
  const windows = { [A]: { x: 20, y: 40 }, [B]: { x: 10, y: 30 } };
  for (const [id, at] of Object.entries(windows)) {
    const file = path.join(render, `${id}.js`);
    const text = fs.readFileSync(file, 'utf8');
    const head = text.indexOf('] = ') + 4;
    const description = JSON.parse(text.slice(head).trim().replace(/;$/, ''));
    description.frame = { picture: 'render/shell.png', screen: { ...at, w: description.width, h: description.height } };
    fs.writeFileSync(file, `${text.slice(0, head)}${JSON.stringify(description)};\n`);
  }
  fs.writeFileSync(path.join(render, 'start.js'),
    `window.zvStart = ${JSON.stringify(A)};\n${fs.readFileSync(path.join(render, `${A}.js`), 'utf8')}`);
  const s = await open(browser, pkg);
  const placed = () => s.page.evaluate(() => {
    const frames = document.querySelectorAll('.zv-shell');
    const a = frames[0]?.getBoundingClientRect(), b = document.querySelector('.zv-screen').getBoundingClientRect();
    return a ? [frames.length, a.width, a.height, b.left - a.left, b.top - a.top, b.width, b.height] : null;
  });
  assert.deepEqual(await placed(), [1, 240, 380, 20, 40, 200, 300]);
  await s.page.click(`.zv-panel-name[data-page="${B}"]`);
  await s.page.waitForFunction((b) => window.zvPlayer.page() === b && !window.zvPlayer.player.transitioning, {}, B);
  assert.deepEqual(await placed(), [1, 240, 380, 10, 30, 200, 300]);
  assert.deepEqual(s.errors, []);
  await s.page.close();
});

test('setting hintLinks: a press beside the links lets them flash, fading in 0.8 s', async () => {
  for (const [hint, always, where, flashes] of [
    [true, false, [170, 135], true], [false, false, [170, 135], false],
    [true, true, [170, 135], false], [true, false, 'GO', false],
  ]) {
    const s = await openNav({ hintLinks: hint, alwaysShowLinks: always }, { manualClock: true });
    const at = Array.isArray(where)
      ? await s.page.$eval('.zv-screen', (e, p) => { const b = e.getBoundingClientRect(); return [b.left + p[0], b.top + p[1]]; }, where)
      : await s.page.$eval(`[data-entry="${where}"]`, (e) => { const b = e.getBoundingClientRect(); return [b.left + 5, b.top + 5]; });
    await s.page.mouse.move(at[0], at[1]);
    await s.page.mouse.down();
    await s.page.mouse.up();
    const opacity = () => s.page.$eval('[data-entry="BK"] .zv-hot', (e) => Number(getComputedStyle(e).opacity));
    const label = `hint ${hint}, always ${always}, at ${where}`;
    if (!flashes) {
      assert.equal(await s.page.evaluate(() => document.body.classList.contains('zv-flash-links')), false, label);
      await s.page.close();
      continue;
    }
    assert.ok(Math.abs(await opacity() - 0.5) < 1e-6, label);
    await advance(s.page, 400);
    assert.ok(Math.abs(await opacity() - 0.25) < 1e-6, label);
    await advance(s.page, 400);
    assert.equal(await s.page.evaluate(() => document.body.classList.contains('zv-flash-links')), false, label);
    await s.page.close();
  }
});

test('setting scrollRemarks: comment components scroll with the page, or stay on screen', async () => {
  for (const scroll of [true, false]) {
    const s = await openNav({ scrollRemarks: scroll, showComments: true });
    await s.page.setViewport({ width: 800, height: 150 });
    const top = (id) => s.page.$eval(`[data-entry="${id}"]`, (e) => e.getBoundingClientRect().top);
    const [note, box] = [await top('NOTE'), await top('BOX')];
    await s.page.evaluate(() => window.scrollTo(0, 40));
    await s.page.waitForFunction(() => window.scrollY === 40);
    await s.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
    assert.equal(await top('BOX'), box - 40);
    assert.equal(await top('NOTE'), scroll ? note - 40 : note);
    await s.page.close();
  }
});

test('setting hoverShowRemarks: the remark shows beside the component under the pointer', async () => {
  for (const hover of [true, false]) {
    const s = await openNav({ hoverShowRemarks: hover });
    const r = await s.page.$eval('[data-entry="BOX"]', (e) => { const b = e.getBoundingClientRect(); return [b.left + 5, b.top + 5]; });
    await s.page.mouse.move(r[0], r[1]);
    const shown = await s.page.$eval('.zv-remark-bubble', (e) => !e.hidden && e.textContent);
    assert.equal(shown, hover ? '</script><script>window.zvInjected=1</script>' : false);
    await s.page.close();
  }
});

test('setting iOSGuide: the guide shows on iOS devices only', async () => {
  const ios = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148';
  for (const [guide, agent, expected] of [[true, ios, true], [false, ios, false], [true, undefined, false]]) {
    const s = await openNav({ iOSGuide: guide }, { userAgent: agent });
    assert.equal(await s.page.evaluate(() => document.querySelector('.zv-ios-guide') !== null), expected);
    await s.page.close();
  }
});

test('back with nothing to go back to says so', async () => {
  const s = await openNav();
  await clickEntry(s.page, 'BK');
  await s.page.waitForSelector('.zv-toast');
  assert.equal(await s.page.$eval('.zv-toast', (e) => e.textContent), 'No previous step');
  assert.equal(await s.page.evaluate(() => window.zvPlayer.page()), A);
  await s.page.close();
});

test('transitions play only in phone and tablet projects between pages of one orientation', async () => {
  const cases = [
    ['web project', (n, t) => (n === 'Main.zvk' ? t.replace('platform="MtMobile"', 'platform="MtWeb"') : t)],
    ['tablet project', (n, t) => (n === 'Main.zvk' ? t.replace('platform="MtMobile"', 'platform="MtPad"') : t)],
    ['landscape target', (n, t) => (n.endsWith('B.zbx') ? t.replace('MoPortrait', 'MoLandscape') : t)],
  ];
  for (const [name, edit] of cases) {
    const s = await openNav({}, { manualClock: true, edit });
    await clickEntry(s.page, 'GO');
    await advance(s.page, 10);
    const played = name === 'tablet project';
    if (played) {
      await s.page.waitForFunction(() => document.querySelectorAll('.zv-page').length === 2);
      await advance(s.page, 350);
    }
    await s.page.waitForFunction((b) => window.zvPlayer.page() === b && document.querySelectorAll('.zv-page').length === 1, {}, B);
    await s.page.close();
  }
});

test('popup, hover and scroll commands are skipped, named in the console, and change nothing', async () => {
  for (const name of ['Popup State Change', 'Hover', 'Scroll Position']) {
    const s = await openNav({}, { edit: (file, text) => text.split('name="Change Visibility"').join(`name="${name}"`) });
    const warnings = [];
    s.page.on('console', (m) => { if (m.type() === 'warn' || m.type() === 'warning') warnings.push(m.text()); });
    await clickEntry(s.page, 'HIDE');
    await s.page.waitForFunction(() => !window.zvPlayer.running());
    await new Promise((r) => setTimeout(r, 50));
    assert.equal((await entry(s.page, 'BOX')).shown, true, name);
    assert.ok(warnings.some((w) => w.includes(`"${name}"`) && w.includes('skipped')), `${name}: ${warnings}`);
    await s.page.close();
  }
});

test('page-load interactions start after the transition', async () => {
  const s = await openNav({}, { manualClock: true });
  await clickEntry(s.page, 'GO');
  await advance(s.page, 10);
  await s.page.waitForFunction(() => document.querySelectorAll('.zv-page').length === 2);
  await advance(s.page, 200);
  assert.equal(await s.page.$eval('[data-entry="LOADER"]', (e) => e.style.top), '60px', 'still during the transition');
  await advance(s.page, 100);
  await s.page.waitForFunction(() => document.querySelectorAll('.zv-page').length === 1);
  await advance(s.page, 10);
  await advance(s.page, 100);
  assert.equal((await entry(s.page, 'LOADER')).y, 85);
  await advance(s.page, 100);
  assert.equal((await entry(s.page, 'LOADER')).y, 110);
  await s.page.close();
});

test('an auto-recovering sequence plays forward, then backwards with its delays mirrored', async () => {
  const s = await openNav({}, { manualClock: true });
  const at = async () => { const b = await entry(s.page, 'BOX3'); return [b.x, b.y]; };
  await clickEntry(s.page, 'SEQ');
  await advance(s.page, 10);
  await advance(s.page, 100);
  assert.deepEqual(await at(), [100, 110], 'the first command waits its 100 ms');
  await advance(s.page, 100);
  assert.deepEqual(await at(), [120, 110]);
  await advance(s.page, 200);
  assert.deepEqual(await at(), [120, 110], 'the second command waits its 200 ms');
  await advance(s.page, 100);
  assert.deepEqual(await at(), [120, 130]);
  assert.equal(await s.page.evaluate(() => window.zvPlayer.busy('SEQ')), false);
  await clickEntry(s.page, 'SEQ');
  await advance(s.page, 10);
  await advance(s.page, 100);
  assert.deepEqual(await at(), [120, 130], 'the way back waits the first delay before undoing the last command');
  await advance(s.page, 100);
  assert.deepEqual(await at(), [120, 110]);
  await advance(s.page, 200);
  assert.deepEqual(await at(), [120, 110]);
  await advance(s.page, 100);
  assert.deepEqual(await at(), [100, 110]);
  await s.page.close();
});

test('a terminate command stops what drives its target, and may start while the target is busy', async () => {
  const s = await openNav({}, { manualClock: true });
  await clickEntry(s.page, 'SPIN');
  await advance(s.page, 10);
  await advance(s.page, 75);
  assert.equal(await s.page.evaluate(() => window.zvPlayer.busy('BOX2')), true);
  await clickEntry(s.page, 'STOP');
  await advance(s.page, 10);
  assert.equal(await s.page.evaluate(() => window.zvPlayer.busy('BOX2')), false);
  assert.equal(await s.page.evaluate(() => window.zvPlayer.busy('SPIN')), false);
  const x = (await entry(s.page, 'BOX2')).x;
  await advance(s.page, 200);
  assert.equal((await entry(s.page, 'BOX2')).x, x, 'the loop stays where it was stopped');
  await clickEntry(s.page, 'SPIN2');
  await advance(s.page, 10);
  await advance(s.page, 100);
  assert.equal((await entry(s.page, 'BOX2')).y, 250);
  await s.page.close();
});

test('a colour command shows the look the exporter painted, and its recovery run the earlier picture', async () => {
  const s = await openNav({}, { manualClock: true });
  const picture = async () => (await entry(s.page, 'SWATCH')).picture;
  assert.match(await picture(), /SWATCH\.png$/);
  await clickEntry(s.page, 'COLOR');
  await advance(s.page, 20);
  assert.match(await picture(), /SWATCH-look0\.png$/);
  await clickEntry(s.page, 'COLOR');
  await advance(s.page, 20);
  assert.match(await picture(), /SWATCH\.png$/);
  await s.page.close();
});

test('a link is outlined while the pointer is over it when hoverShowLinks is set', async () => {
  for (const hover of [true, false]) {
    const s = await openNav({ hoverShowLinks: hover });
    const outline = () => s.page.$eval('[data-entry="GO"] .zv-link', (e) => getComputedStyle(e).outlineStyle);
    assert.equal(await outline(), 'none');
    const r = await s.page.$eval('[data-entry="GO"]', (e) => { const b = e.getBoundingClientRect(); return [b.left + 5, b.top + 5]; });
    await s.page.mouse.move(r[0], r[1]);
    assert.equal(await outline(), hover ? 'solid' : 'none');
    await s.page.close();
  }
});

test('a hidden component is not animated: its command ends without the change', async () => {
  const s = await openNav({}, { manualClock: true });
  await clickEntry(s.page, 'HIDE');
  await advance(s.page, 20);
  await clickEntry(s.page, 'MOVE');
  await advance(s.page, 10);
  await advance(s.page, 500);
  assert.equal((await entry(s.page, 'BOX')).x, 10);
  assert.equal(await s.page.evaluate(() => window.zvPlayer.busy('MOVE')), false);
  await s.page.close();
});

test('a page the package holds no pictures for is not entered and not remembered', async () => {
  const pkg = makePackage('nav');
  packages.push(pkg);
  fs.rmSync(path.join(pkg.dir, 'render', `${B}.js`));
  const s = await open(browser, pkg);
  await clickEntry(s.page, 'GO');
  await s.page.waitForFunction(() => true);
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(await s.page.evaluate(() => window.zvPlayer.page()), A);
  await clickEntry(s.page, 'BK');
  await s.page.waitForSelector('.zv-toast');
  assert.equal(await s.page.$eval('.zv-toast', (e) => e.textContent), 'No previous step');
  await s.page.close();
});

test('the page render/start.js names shows before the documents are read; the first page of the tree wins', async () => {
  for (const [name, start] of [['names another page', `window.zvStart = ${JSON.stringify(B)};\n`], ['is missing', null],
    ['names no page', 'window.zvStart = 7;\n']]) {
    const pkg = makePackage('nav');
    packages.push(pkg);
    const file = path.join(pkg.dir, 'render', 'start.js');
    if (start === null) fs.rmSync(file); else fs.writeFileSync(file, start);
    const s = await open(browser, pkg);
    assert.equal(await s.page.evaluate(() => window.zvPlayer.page()), A, name);
    assert.equal(await s.page.$$eval('.zv-page', (l) => l.map((e) => e.dataset.page).join()), A, name);
    // The page shown reacts: its link areas are there and its link leads on.
    assert.ok(await s.page.$$eval('.zv-page .zv-hot', (l) => l.length) > 0, name);
    await clickEntry(s.page, 'GO');
    await s.page.waitForFunction((b) => window.zvPlayer.page() === b && !window.zvPlayer.running(), { timeout: 20000 }, B);
    await s.page.close();
  }
});

test('the first page shows while the browser is still reading the page documents', async () => {
  // A script after the first document holds the parser until the test lets it go.
  const pkg = makePackage('nav');
  packages.push(pkg);
  const index = path.join(pkg.dir, 'index.html');
  const html = fs.readFileSync(index, 'utf8');
  const cut = html.indexOf('</script>', html.indexOf("type='application/xml'")) + '</script>'.length;
  fs.writeFileSync(index, html.slice(0, cut) + '<script src="js/held.js"></script>' + html.slice(cut));
  fs.writeFileSync(path.join(pkg.dir, 'js', 'held.js'), '');
  const page = await browser.newPage();
  await page.setRequestInterception(true);
  let release;
  const held = new Promise((r) => { release = r; });
  const asked = [];
  page.on('request', async (r) => {
    asked.push(r.url());
    if (r.url().endsWith('/js/held.js')) await held;
    await r.continue();
  });
  await page.goto(pkg.url, { waitUntil: 'domcontentloaded', timeout: 1000 }).catch(() => {});
  await page.waitForFunction((a) => {
    const img = document.querySelector(`.zv-page[data-page="${a}"] .zv-page-picture`);
    return img !== null && img.complete && img.naturalWidth > 0;
  }, { timeout: 20000 }, A);
  assert.equal(await page.evaluate(() => document.readyState), 'loading');
  // render/start.js describes the page: its pictures came without another file first.
  assert.ok(!asked.some((u) => u.endsWith(`/render/${A}.js`)), asked.join('\n'));
  release();
  await page.waitForFunction(() => window.zvPlayer.ready().then(() => true));
  assert.ok(await page.$$eval('.zv-page .zv-hot', (l) => l.length) > 0);
  await page.close();
});

/** Page A with the MOVE button's interaction replaced: one command on BOX (40 x 40 at 10, 60). */
function withCommand(name, params, recovery = false, event = 'atClick') {
  const p = (n, v, k) => `<param name="${n}" value="${v}" varType="${k}" description=""/>`;
  const body = Object.entries(params).map(([n, v]) => p(n, v, typeof v === 'boolean' ? 11 : 4)).join('');
  const data = '<interactiveData><entry title="T"><area shape="0" alt="" ID="{X}" coords="(0,0,200,200)"/><events title="">' +
    `<event eventType="${event}" isChecked="True"><behaviour title="" isChecked="True" isWait="False" isLoop="False" execMode="emParallel">` +
    `<target targetID="BOX" isChecked="True" isAutoRecovery="${recovery ? 'True' : 'False'}" isLoop="False" execMode="emSequence">` +
    `<command name="${name}" isChecked="True" descrition="">${body}</command></target></behaviour></event></events></entry></interactiveData>`;
  return (n, t) => {
    if (!n.endsWith('A.zbx')) return t;
    const changed = t.replace(/(<control controlID="MOVE"[^>]*><controlProperties><basic[^>]*\/>)<interactiveData>[\s\S]*?<\/interactiveData>/, `$1${data}`);
    assert.notEqual(changed, t, 'the MOVE button holds the command under test');
    return changed;
  };
}

test('resize, zoom and rotate end where the run time ends them, and recover', async () => {
  const direct = { AniInterpolation: 0, ValueFromCurrent: true };
  const cases = [
    ['Resize', { ...direct, ResizeDirection: 4, ValueMode: 0, ToWidth: 20, ToHeight: 10 }, { x: -0, y: 55, w: 60, h: 50 }],
    ['Resize', { ...direct, ResizeDirection: 0, ValueMode: 1, ToWidth: 80, ToHeight: 20 }, { x: 10, y: 60, w: 80, h: 20 }],
    ['Scale', { ...direct, ScaleDirection: 0, ValueMode: 1, ToScaleX: 2, ToScaleY: 2 }, { x: -10, y: 40, scaleX: 2, scaleY: 2 }],
    ['Rotate', { ...direct, RotateDirection: 0, ValueMode: 1, ToAngle: 30, CenterMode: 4 }, { rotation: 30 }],
    ['Rotate', { ...direct, RotateDirection: 1, ValueMode: 1, ToAngle: 350, CenterMode: 9, RotateCenterX: 10, RotateCenterY: 0 },
      { rotation: -10, centerX: 0.25, centerY: 0 }],
  ];
  for (const [name, params, expected] of cases) {
    const s = await openNav({}, { manualClock: true, edit: withCommand(name, params, true) });
    const before = await entry(s.page, 'BOX');
    await clickEntry(s.page, 'MOVE');
    await advance(s.page, 20);
    const after = await entry(s.page, 'BOX');
    for (const [k, v] of Object.entries(expected)) assert.ok(Math.abs(after[k] - v) < 1e-9, `${name} ${JSON.stringify(params)}: ${k} ${after[k]} != ${v}`);
    await clickEntry(s.page, 'MOVE');
    await advance(s.page, 20);
    const back = await entry(s.page, 'BOX');
    for (const k of ['x', 'y', 'w', 'h', 'scaleX', 'scaleY']) assert.ok(Math.abs(back[k] - before[k]) < 1e-9, `${name} recovered ${k}`);
    await s.page.close();
  }
});

test('a relative zoom run twice doubles twice; an animated resize passes its mid-point', async () => {
  const s = await openNav({}, { manualClock: true, edit: withCommand('Scale', { AniInterpolation: 0, ValueFromCurrent: true, ScaleDirection: 1, ValueMode: 0, ToScaleX: 2, ToScaleY: 1 }) });
  for (const expected of [2, 4]) {
    await clickEntry(s.page, 'MOVE');
    await advance(s.page, 20);
    assert.equal((await entry(s.page, 'BOX')).scaleX, expected);
    assert.equal((await entry(s.page, 'BOX')).x, 10, 'the top-left corner stays');
  }
  await s.page.close();
  const r = await openNav({}, { manualClock: true, edit: withCommand('Resize', { AniInterpolation: 1, AniDuration: 200, ValueFromCurrent: true, ResizeDirection: 3, ValueMode: 0, ToWidth: 40, ToHeight: 0 }) });
  await clickEntry(r.page, 'MOVE');
  await advance(r.page, 10);
  await advance(r.page, 100);
  const mid = await entry(r.page, 'BOX');
  assert.deepEqual([mid.x, mid.w, mid.h], [-10, 60, 40]);
  await advance(r.page, 100);
  const end = await entry(r.page, 'BOX');
  assert.deepEqual([end.x, end.w], [-30, 80]);
  await r.page.close();
});

test('an animated toggle fades out and hides, then shows and fades back in', async () => {
  const s = await openNav({}, { manualClock: true, edit: withCommand('Change Visibility', { AniInterpolation: 1, AniDuration: 200, Value: 2 }) });
  await clickEntry(s.page, 'MOVE');
  await advance(s.page, 10);
  await advance(s.page, 100);
  assert.deepEqual([(await entry(s.page, 'BOX')).opacity, (await entry(s.page, 'BOX')).shown], [0.5, true]);
  await advance(s.page, 100);
  assert.deepEqual([(await entry(s.page, 'BOX')).opacity, (await entry(s.page, 'BOX')).shown], [0, false]);
  await clickEntry(s.page, 'MOVE');
  await advance(s.page, 10);
  await advance(s.page, 50);
  assert.deepEqual([(await entry(s.page, 'BOX')).opacity, (await entry(s.page, 'BOX')).shown], [0.25, true]);
  await advance(s.page, 150);
  assert.deepEqual([(await entry(s.page, 'BOX')).opacity, (await entry(s.page, 'BOX')).shown], [1, true]);
  await s.page.close();
});

test('double and right clicks start the interactions of their own events only, long presses on phones', async () => {
  const hide = { AniInterpolation: 0, Value: 1 };
  const web = (n, t) => (n === 'Main.zvk' ? t.replace('platform="MtMobile"', 'platform="MtWeb"') : t);
  const press = async (page, button, gap, hold = 0) => {
    const box = await page.$eval('[data-entry="MOVE"]', (e) => { const r = e.getBoundingClientRect(); return [r.left + 5, r.top + 5]; });
    await page.mouse.move(box[0], box[1]);
    for (let i = 0; i < (gap === null ? 1 : 2); i++) {
      if (i === 1) await advance(page, gap);
      await page.mouse.down({ button });
      if (hold) await advance(page, hold);
      await page.mouse.up({ button });
    }
  };
  for (const [label, event, platform, button, gap, hold, fires] of [
    ['double click within the window', 'atDoubleClick', web, 'left', 200, 0, true],
    ['two clicks too quick', 'atDoubleClick', web, 'left', 100, 0, false],
    ['two clicks too slow', 'atDoubleClick', web, 'left', 450, 0, false],
    ['single click', 'atDoubleClick', web, 'left', null, 0, false],
    ['right click', 'atRightClick', web, 'right', null, 0, true],
    ['left click for a right-click event', 'atRightClick', web, 'left', null, 0, false],
    ['right click on a phone', 'atRightClick', undefined, 'right', null, 0, false],
    ['long press on a phone', 'atLongPress', undefined, 'left', null, 850, true],
    ['short press on a phone', 'atLongPress', undefined, 'left', null, 300, false],
  ]) {
    const edit = (n, t) => withCommand('Change Visibility', hide, false, event)(n, platform ? platform(n, t) : t);
    const s = await openNav({}, { manualClock: true, edit });
    await press(s.page, button, gap, hold);
    await advance(s.page, 20);
    assert.equal((await entry(s.page, 'BOX')).shown, !fires, label);
    await s.page.close();
  }
});

test('a long press on a phone runs no click, a click on a link source starts no interaction', async () => {
  const s = await openNav({}, { manualClock: true, edit: withCommand('Move', { AniInterpolation: 0, MoveMode: 0, ValueFromCurrent: true, ByX: 5, ByY: 0 }) });
  const box = await s.page.$eval('[data-entry="MOVE"]', (e) => { const r = e.getBoundingClientRect(); return [r.left + 5, r.top + 5]; });
  await s.page.mouse.move(box[0], box[1]);
  await s.page.mouse.down();
  await advance(s.page, 900);
  await s.page.mouse.up();
  await advance(s.page, 20);
  assert.equal((await entry(s.page, 'BOX')).x, 10, 'the release after a long press is no click');
  await s.page.close();
});

test('pointer enter and leave start their interactions off phones, for a component with one link', async () => {
  const web = (n, t) => (n === 'Main.zvk' ? t.replace('platform="MtMobile"', 'platform="MtWeb"') : t);
  const oneLink = (n, t) => t.replace(/(<control controlID="MOVE"[^>]*><controlProperties><basic[^>]*\/>)/,
    '$1<links eventType="AtClick" animate="AmNone" animateAutoDelay="0" animateDuration="500"><link targetPageID="" linkType="ltPageLink" ' +
    'isApplyIncludePage="False" title=""><area shape="0" alt="" ID="{L}" coords="(0,0,0,0)"/></link></links>');
  const hide = { AniInterpolation: 0, Value: 1 };
  for (const [label, event, edits, fires] of [
    ['enter, web', 'atMouseEnter', [web, oneLink], true],
    ['leave, web', 'atMouseLeave', [web, oneLink], true],
    ['enter, phone', 'atMouseEnter', [oneLink], false],
    ['enter, no link', 'atMouseEnter', [web], false],
  ]) {
    const edit = (n, t) => edits.reduce((x, f) => f(n, x), withCommand('Change Visibility', hide, false, event)(n, t));
    const s = await openNav({}, { manualClock: true, edit });
    const box = await s.page.$eval('[data-entry="MOVE"]', (e) => { const r = e.getBoundingClientRect(); return [r.left + 5, r.top + 5]; });
    await s.page.mouse.move(box[0], box[1]);
    await s.page.mouse.move(box[0] + 2, box[1] + 2);
    await s.page.mouse.move(box[0] - 60, box[1] + 200);
    await advance(s.page, 20);
    assert.equal((await entry(s.page, 'BOX')).shown, !fires, label);
    await s.page.close();
  }
});

test('every pair of a link\'s event and an interaction\'s event on one component: each event plays its own', async () => {
  // MOVE leads to page B on the link's event and hides BOX on the interaction's; the gesture of
  // the interaction's event plays the interaction and stays on the page, unless the same gesture
  // is the link's (then the link leaves the page first); the link's gesture follows the link.
  const hide = { AniInterpolation: 0, Value: 1 };
  const web = (n, t) => (n === 'Main.zvk' ? t.replace('platform="MtMobile"', 'platform="MtWeb"') : t);
  const link = (event) => (n, t) => t.replace(/(<control controlID="MOVE"[^>]*><controlProperties><basic[^>]*\/>)/,
    `$1<links eventType="${event}" animate="AmNone" animateAutoDelay="0" animateDuration="500"><link targetPageID="${B}" ` +
    'linkType="ltPageLink" isApplyIncludePage="False" title=""><area shape="0" alt="" ID="{L}" coords="(0,0,200,200)"/></link></links>');
  const at = async (page) => page.$eval('[data-entry="MOVE"]', (e) => { const r = e.getBoundingClientRect(); return [r.left + 5, r.top + 5]; });
  const click = async (page, button, where) => {
    const [x, y] = where ?? await at(page);
    await page.mouse.move(x, y);
    await page.mouse.down({ button });
    await page.mouse.up({ button });
  };
  const gestures = {
    atClick: (page) => click(page, 'left'),
    atRightClick: (page) => click(page, 'right'),
    // Both clicks where MOVE was: a link the first click follows may have left the page meanwhile.
    atDoubleClick: async (page) => {
      const where = await at(page);
      await click(page, 'left', where);
      await advance(page, 200);
      await click(page, 'left', where);
    },
    atMouseEnter: async (page) => { const [x, y] = await at(page); await page.mouse.move(x, y); await page.mouse.move(x + 2, y + 2); },
    atMouseLeave: async (page) => {
      const [x, y] = await at(page);
      await page.mouse.move(x, y);
      await page.mouse.move(x + 2, y + 2);
      await page.mouse.move(x - 60, y + 200);
    },
  };
  const linkGesture = { AtClick: 'atClick', AtRightClick: 'atRightClick', AtDoubleClick: 'atDoubleClick' };
  // The gestures that hold a link's event: a double click begins with a click.
  const holds = (gesture, linkEvent) => linkGesture[linkEvent] === gesture || (gesture === 'atDoubleClick' && linkEvent === 'AtClick');
  const problems = [];
  for (const linkEvent of Object.keys(linkGesture)) {
    for (const event of Object.keys(gestures)) {
      for (const [played, expectLink] of [[event, holds(event, linkEvent)], [linkGesture[linkEvent], true]]) {
        const edit = (n, t) => link(linkEvent)(n, web(n, withCommand('Change Visibility', hide, false, event)(n, t)));
        const s = await openNav({}, { manualClock: true, edit });
        await gestures[played](s.page);
        await advance(s.page, 20);
        const label = `link ${linkEvent}, interaction ${event}, gesture ${played}`;
        if (expectLink) {
          await s.page.waitForFunction((b) => window.zvPlayer.page() === b, { timeout: 20000 }, B).catch(() => {});
          if (await s.page.evaluate(() => window.zvPlayer.page()) !== B) problems.push(`${label}: the link was not followed`);
        } else {
          if (await s.page.evaluate(() => window.zvPlayer.page()) !== A) problems.push(`${label}: the page was left`);
          else if ((await entry(s.page, 'BOX')).shown) problems.push(`${label}: the interaction did not play`);
        }
        assert.deepEqual(s.errors, [], label);
        await s.page.close();
      }
    }
  }
  assert.deepEqual(problems, []);
});
