// The browser edition's figures, in headless Chromium on this machine:
// the page's files raw and gzipped, page load to the drawn login screen,
// and one level-1 turn from the key's keydown to its frame handed to the
// terminal. Build the page first (README), then:
//   node bench/web_page.mjs build-web/web [runs]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { Game, launch, serve } from '../tests/web/lib.mjs';

const root = path.resolve(process.argv[2] || 'build-web/web');
const runs = Number(process.argv[3] || 10);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (n) => (n / 1024).toFixed(0) + ' KB';

for (const f of ['qiwen.wasm', 'qiwen.js', 'qiwen.data', 'qiwen.html', 'page.js', 'xterm.js', 'xterm.css']) {
  const data = fs.readFileSync(path.join(root, f));
  console.log(`${f.padEnd(11)} ${kb(data.length).padStart(7)} raw, ${kb(zlib.gzipSync(data, { level: 9 }).length).padStart(7)} gzipped`);
}

const site = await serve(root);
const browser = await launch();
const loads = [];
for (let i = 0; i < runs; ++i) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(site.url, { waitUntil: 'commit' });
  // performance.now() counts from the navigation's start.
  const at = await page.waitForFunction(() => {
    const t = window.qiwenTerm;
    if (!t) return false;
    const b = t.buffer.active;
    for (let r = 0; r < t.rows; ++r) if (b.getLine(r).translateToString(true).includes('初始存档码')) return performance.now();
    return false;
  }, null, { polling: 'raf', timeout: 30000 });
  loads.push(await at.jsonValue());
  await context.close();
}
console.log(`page load to the login screen: median ${median(loads).toFixed(0)} ms (${Math.min(...loads).toFixed(0)}-${Math.max(...loads).toFixed(0)} ms, ${runs} loads)`);

// Turns in level 1: S and W in turn, each from its keydown to the frame.
const context = await browser.newContext();
const g = await Game.open(context, site.url);
await g.toMenu();
await g.toLevel1();
await g.page.evaluate(() => {
  window.qiwenTurns = [];
  let down = null;
  window.addEventListener('keydown', (e) => { down = e.timeStamp; }, true);
  const show = window.Module.page.show;
  window.Module.page.show = (bytes) => {
    const t = performance.now();
    show(bytes);
    if (down !== null) window.qiwenTurns.push(t - down);
    down = null;
  };
});
for (let i = 0; i < 2 * runs; ++i) {
  const mark = await g.page.evaluate(() => window.qiwenTurns.length);
  await g.press(i % 2 ? 'KeyW' : 'KeyS', 30);
  await g.page.waitForFunction((m) => window.qiwenTurns.length > m, mark);
}
const turns = await g.page.evaluate(() => window.qiwenTurns);
console.log(`one turn, keydown to frame: median ${median(turns).toFixed(1)} ms (${Math.min(...turns).toFixed(1)}-${Math.max(...turns).toFixed(1)} ms, ${turns.length} turns; the chord window is 20 ms of it)`);
await browser.close();
site.close();
