// Puts a hand-made package together the way the exporter does (the template
// Html.zip, the page documents at "<!-- DATA -->", the settings line at
// "<!-- CONFIG -->", app/ and render/) and opens it in headless chromium.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const DEFAULT_CONFIG = {
  showControlPanel: false, iOSGuide: false, showQRCode: false, shell: '', background: '#FFFFFF',
  alwaysShowLinks: false, hoverShowLinks: false, hoverShowRemarks: false, showComments: false,
  hintLinks: false, scrollRemarks: false,
};

function configLine(config) {
  const c = { ...DEFAULT_CONFIG, ...config };
  const v = (x) => (typeof x === 'boolean' ? String(x) : `'${x}'`);
  return 'window.config = {' + Object.keys(DEFAULT_CONFIG).map((k) => `'${k}': ${v(c[k])}`).join(', ') + '};';
}

function pageId(name) {
  if (name === 'Main.zvk') return 'main';
  return path.basename(name).replace(/\.[^.]*$/, '');
}

/** The page the exporter names in render/start.js: the first page of the index's tree that the package embeds. */
function firstPage(scripts) {
  const embedded = new Set([...scripts.matchAll(/<script id='([^']*)'/g)].map((m) => m[1]));
  const main = /<script id='main' type='application\/xml'>([\s\S]*?)<\/script>/.exec(scripts);
  for (const tag of (main ? main[1] : '').matchAll(/<page\b[^>]*>/g)) {
    const id = /\bID="([^"]*)"/.exec(tag[0]), folder = /\bisfolder="([^"]*)"/.exec(tag[0]);
    if (id && id[1] !== 'main' && embedded.has(id[1]) && !(folder && /^true$/i.test(folder[1]))) return id[1];
  }
  return null;
}

/** A package folder in a fresh temporary folder (edit may change a document's text); remove() deletes it. */
function makePackage(fixture, config = {}, edit = (name, text) => text) {
  const src = path.join(process.env.ZV_HTML_FIXTURES, fixture);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zv-html-'));
  execFileSync('unzip', ['-q', process.env.ZV_HTML_TEMPLATE, '-d', dir]);
  const entries = fs.readFileSync(path.join(src, 'entries.txt'), 'utf8').split('\n').filter(Boolean);
  let scripts = '';
  for (const name of entries) {
    const text = edit(name, fs.readFileSync(path.join(src, 'app', name), 'utf8'));
    scripts += `<script id='${pageId(name)}' type='application/xml'>${text}</script>`;
    const out = path.join(dir, 'app', name.replace(/\.zbx/g, '.xml').replace(/^Main\.zvk$/, 'Main.xml'));
    fs.mkdirSync(path.dirname(out), { recursive: true });
    fs.writeFileSync(out, text);
  }
  const index = path.join(dir, 'index.html');
  const html = fs.readFileSync(index, 'utf8');
  const at = html.indexOf('<!-- DATA -->');
  fs.writeFileSync(index, html.slice(0, at) + scripts + html.slice(at + '<!-- DATA -->'.length));
  const cfg = path.join(dir, 'js', 'config.js');
  fs.writeFileSync(cfg, fs.readFileSync(cfg, 'utf8').split('<!-- CONFIG -->').join(configLine(config)));
  fs.cpSync(path.join(src, 'render'), path.join(dir, 'render'), { recursive: true });
  // As the exporter: the first page's render script follows, so its pictures need no further file.
  const first = firstPage(scripts);
  const firstScript = first !== null ? path.join(dir, 'render', `${first}.js`) : null;
  fs.writeFileSync(path.join(dir, 'render', 'start.js'), `window.zvStart = ${JSON.stringify(first)};\n` +
    (firstScript && fs.existsSync(firstScript) ? fs.readFileSync(firstScript, 'utf8') : ''));
  return { dir, url: 'file://' + path.join(dir, 'index.html'), remove: () => fs.rmSync(dir, { recursive: true, force: true }) };
}

async function launch() {
  return puppeteer.launch({
    executablePath: process.env.ZV_CHROMIUM || 'chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--hide-scrollbars', '--force-device-scale-factor=1'],
  });
}

/** Opens a package: the page, the requests it made, the dialogs it raised and what it logged. */
async function open(browser, pkg, { manualClock = false, clockFromStart = false, userAgent } = {}) {
  const page = await browser.newPage();
  // The clock taken over as the player comes up, before anything it plays is armed: what plays by
  // itself from the start (a carousel) waits for the test however long the page takes to load.
  if (clockFromStart) {
    await page.evaluateOnNewDocument(() => {
      let player;
      Object.defineProperty(window, 'zvPlayer', {
        configurable: true,
        get: () => player,
        set: (v) => { player = v; if (v && v.clock) v.clock.takeOver(); },
      });
    });
  }
  const requests = [], dialogs = [], errors = [], opened = [];
  page.on('request', (r) => requests.push(r.url()));
  page.on('dialog', async (d) => { dialogs.push(d.message()); await d.dismiss(); });
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  if (userAgent) await page.setUserAgent(userAgent);
  await page.setViewport({ width: 800, height: 600 });
  await page.goto(pkg.url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.zvPlayer !== undefined);
  await page.evaluate(() => window.zvPlayer.ready());
  await page.evaluate(() => { window.open = (...a) => { (window.zvOpened = window.zvOpened || []).push(a[0]); return null; }; });
  if (manualClock && !clockFromStart) await page.evaluate(() => window.zvPlayer.clock.takeOver());
  return { page, requests, dialogs, errors, opened };
}

/** Clicks the middle of an entry with the mouse, as a user does. */
async function clickEntry(page, id, button = 'left', count = 1) {
  const box = await page.$eval(`.zv-page:last-child [data-entry="${id}"]`, (e) => {
    const r = e.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await page.mouse.click(box.x, box.y, { button, clickCount: count });
}

const advance = (page, ms) => page.evaluate((m) => window.zvPlayer.clock.advance(m), ms);
const entry = (page, id) => page.evaluate((i) => window.zvPlayer.entry(i), id);

/** Mean absolute difference per channel (0..255) between two PNGs, measured in the browser.
 *  Pictures whose sizes differ give 255, unless by at most `slack` pixels each way (rounding of a
 *  fractional size): then their common top-left area is compared. */
async function pictureDifference(page, pngA, pngB, { slack = 0 } = {}) {
  return page.evaluate(async (a, b, slack) => {
    const load = (src) => new Promise((res, rej) => { const i = new Image(); i.onload = () => res(i); i.onerror = rej; i.src = src; });
    const [ia, ib] = await Promise.all([load(a), load(b)]);
    if (Math.abs(ia.width - ib.width) > slack || Math.abs(ia.height - ib.height) > slack) return 255;
    const w = Math.min(ia.width, ib.width), h = Math.min(ia.height, ib.height);
    const data = (img) => {
      const c = document.createElement('canvas');
      c.width = w; c.height = h;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, w, h).data;
    };
    const da = data(ia), db = data(ib);
    let sum = 0;
    for (let k = 0; k < da.length; k += 4) sum += Math.abs(da[k] - db[k]) + Math.abs(da[k + 1] - db[k + 1]) + Math.abs(da[k + 2] - db[k + 2]);
    return sum / (da.length / 4 * 3);
  }, 'data:image/png;base64,' + pngA.toString('base64'), 'data:image/png;base64,' + pngB.toString('base64'), slack);
}

module.exports = { makePackage, launch, open, clickEntry, advance, entry, configLine, pictureDifference };
