// The browser edition's figures, in headless Chromium on this machine:
// the page's files raw and gzipped, and what a first visit loads in each
// language (every file but the licences and the other language's font);
// page load to the drawn login screen cold (a fresh profile, the cache
// off) at full speed and with the CPU slowed 4 and 6 times (Chromium's
// throttling, a mid-range and a low-end phone), and warm (the same profile
// again: the browser's cache and the page's service worker); and one
// level-1 turn from the key's keydown, and from a touch key's touchstart on
// a phone, to its frame handed to the terminal. Build the page first
// (README), then:
//   node bench/web_page.mjs build-web/web [runs]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { Game, launch, serve } from '../tests/web/lib.mjs';

const root = path.resolve(process.argv[2] || 'build-web/web');
const runs = Number(process.argv[3] || 10);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (n) => (n / 1024).toFixed(0) + ' KB';
const spread = (xs, unit, digits = 0) =>
  `median ${median(xs).toFixed(digits)} ${unit} (${Math.min(...xs).toFixed(digits)}-${Math.max(...xs).toFixed(digits)} ${unit}, ${xs.length})`;

// What a visit loads (the licences are only linked): every file but the
// other language's font (简体 and English draw in the 简体 one, 繁體 in its
// own).
const files = fs.readdirSync(root).filter((f) => !f.endsWith('LICENSE.txt')).sort();
const fonts = { hans: 'qiwen-mono.woff2', hant: 'qiwen-mono-tc.woff2' };
const visit = { hans: { raw: 0, packed: 0 }, hant: { raw: 0, packed: 0 } };
for (const f of files) {
  const data = fs.readFileSync(path.join(root, f));
  const z = zlib.gzipSync(data, { level: 9 }).length;
  for (const [lang, v] of Object.entries(visit)) {
    if (Object.values(fonts).includes(f) && f !== fonts[lang]) continue;
    v.raw += data.length;
    v.packed += z;
  }
  console.log(`${f.padEnd(19)} ${kb(data.length).padStart(7)} raw, ${kb(z).padStart(7)} gzipped`);
}
console.log(`${'a visit (简体, en)'.padEnd(17)} ${kb(visit.hans.raw).padStart(7)} raw, ${kb(visit.hans.packed).padStart(7)} gzipped`);
console.log(`${'a visit (繁體)'.padEnd(17)} ${kb(visit.hant.raw).padStart(7)} raw, ${kb(visit.hant.packed).padStart(7)} gzipped`);

const site = await serve(root);
const browser = await launch();

// navigation start to the login screen on xterm.js's buffer (performance.now()
// counts from the navigation's start).
async function toLogin(page) {
  await page.goto(site.url, { waitUntil: 'commit' });
  const at = await page.waitForFunction(() => {
    const t = window.qiwenTerm;
    if (!t) return false;
    const b = t.buffer.active;
    for (let r = 0; r < t.rows; ++r) if (b.getLine(r).translateToString(true).includes('初始存档码')) return performance.now();
    return false;
  }, null, { polling: 'raf', timeout: 30000 });
  return at.jsonValue();
}
// Cold: a fresh profile each time, the cache off, the CPU slowed `rate`
// times (1: not at all).
async function coldLoads(rate) {
  const out = [];
  for (let i = 0; i < runs; ++i) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    out.push(await toLogin(page));
    await context.close();
  }
  return out;
}
for (const rate of [1, 4, 6]) {
  const what = rate === 1 ? 'cold' : `cold, CPU ${rate}x slower`;
  console.log(`page load to the login screen, ${what}: ${spread(await coldLoads(rate), 'ms')}`);
}
const warm = [];
for (let i = 0; i < runs; ++i) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await toLogin(page);
  await page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 30000 });
  warm.push(await toLogin(page));
  await context.close();
}
console.log(`page load to the login screen, warm: ${spread(warm, 'ms')}`);

// Turns in level 1: S and W in turn, each from its event to the frame.
async function turns(options, press, event) {
  const context = await browser.newContext(options);
  const g = await Game.open(context, site.url);
  await g.toMenu();
  await g.toLevel1();
  await g.page.evaluate((type) => {
    window.qiwenTurns = [];
    let down = null;
    window.addEventListener(type, () => { down = performance.now(); }, true);
    const show = window.Module.page.show;
    window.Module.page.show = (bytes) => {
      const t = performance.now();
      show(bytes);
      if (down !== null) window.qiwenTurns.push(t - down);
      down = null;
    };
  }, event);
  for (let i = 0; i < 2 * runs; ++i) {
    const mark = await g.page.evaluate(() => window.qiwenTurns.length);
    await press(g, i % 2 ? 'KeyW' : 'KeyS');
    await g.page.waitForFunction((m) => window.qiwenTurns.length > m, mark);
  }
  const out = await g.page.evaluate(() => window.qiwenTurns);
  await context.close();
  return out;
}
const keyed = await turns({}, (g, k) => g.press(k, 30), 'keydown');
console.log(`one turn, keydown to frame: ${spread(keyed, 'ms', 1)}; the chord window is 20 ms of it`);
const touched = await turns({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true }, async (g, k) => {
  if (!g.cdp) g.cdp = await g.page.context().newCDPSession(g.page);
  const p = await g.page.evaluate((c) => {
    const r = document.querySelector(`#touch .pad button[data-code="${c}"]`).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, id: 1 };
  }, k);
  await g.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [p] });
  await g.page.waitForTimeout(30);
  await g.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}, 'touchstart');
console.log(`one turn, touchstart to frame (a phone): ${spread(touched, 'ms', 1)}`);
await browser.close();
site.close();
