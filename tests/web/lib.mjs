// The browser edition in headless Chromium (Debian's /usr/bin/chromium,
// driven by playwright-core): a static server for the built folder, the
// page, its screen read as assistive technology reads it (xterm.js's
// screen-reader rows), real keydown and keyup events, and a record of every
// frame the game showed (the terminal's buffer after each frame is parsed).
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css',
  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json', '.woff2': 'font/woff2',
};

// Serves `root`, plus `extra` (path -> body, or a function answering the
// request itself) as the site's own files. `site`: what the page's
// <meta name="qiwen-site"> says (as a deployer sets it; the build leaves it
// empty). Every path asked for is kept in `asked`.
export async function serve(root, extra = {}, { site = null } = {}) {
  const asked = [];
  const server = http.createServer((req, res) => {
    const p = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    asked.push(p);
    if (site !== null && p === '/qiwen.html') {
      const html = fs.readFileSync(path.join(root, 'qiwen.html'), 'utf8')
        .replace(/(<meta name="qiwen-site" content=")[^"]*"/, `$1${site}"`);
      res.writeHead(200, { 'content-type': 'text/html' });
      res.end(html);
      return;
    }
    if (typeof extra[p] === 'function') return extra[p](req, res);
    if (p in extra) {
      res.writeHead(200, { 'content-type': 'text/plain' });
      res.end(extra[p]);
      return;
    }
    const file = path.join(root, path.normalize(p));
    if (!file.startsWith(root)) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'content-type': TYPES[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {
    url: `http://127.0.0.1:${server.address().port}/qiwen.html`,
    asked,
    close: () => { server.closeAllConnections(); server.close(); },
  };
}

// The browser the tests drive: QIWEN_BROWSER, chromium by default (also
// firefox, webkit: tests/web/browsers.mjs).
export const browserName = process.env.QIWEN_BROWSER || 'chromium';

export async function launch() {
  if (browserName !== 'chromium') return (await import('./browsers.mjs')).launchOther(browserName);
  return chromium.launch({
    executablePath: process.env.QIWEN_CHROMIUM || '/usr/bin/chromium',
    // The browser's languages are 简体 (zh-CN): the page speaks it by the
    // browser's languages (web/lang.js), and these tests read its texts.
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--accept-lang=zh-CN'],
  });
}

// The cell at a device pixel ratio: [device width, device height] of a cell
// and whether it is the largest of whole device pixels that fits the box.
export function cellAt(page) {
  return page.evaluate(() => {
    const box = document.getElementById('screen');
    const [cw, ch] = document.body.dataset.cell.split('x').map(Number);
    const fits = (c, high = 2 * c) => Math.round((c * 100) / devicePixelRatio) <= box.clientWidth && Math.round((high * 40) / devicePixelRatio) <= box.clientHeight;
    return { dpr: devicePixelRatio, cw, ch, largest: fits(cw, ch) && !fits(cw + 1), box: [box.clientWidth, box.clientHeight] };
  });
}

// A zoom of the page in play: its window `width` x `height` CSS pixels at a
// device pixel ratio of `dpr` (Chromium: its device emulation; Firefox:
// WebDriver BiDi's viewport and ratio). False where the driver cannot
// change the ratio of a page (WebKitGTK's is its window's scale,
// GDK_SCALE, whole numbers only, set as a context starts:
// newContext({ deviceScaleFactor }), tests/web/browsers.mjs).
export async function zoomTo(g, width, height, dpr) {
  if (browserName === 'chromium') {
    g.cdp ??= await g.page.context().newCDPSession(g.page);
    await g.cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: dpr, mobile: false });
    return true;
  }
  if (browserName === 'firefox') {
    await g.page.setViewport({ width, height, deviceScaleFactor: dpr });
    return true;
  }
  return false;
}

// Generous: a screen shows within a second or two on an idle machine
// (the login's cold load is timed by bench/web_page.mjs); a machine
// loaded by other builds (see its load average) can take ten times that.
const WAIT_MS = 30000;

// Cells a text takes: CJK and full-width characters two.
function width(s) {
  let n = 0;
  for (const ch of s) {
    const c = ch.codePointAt(0);
    n += (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) ||
      (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
      (c >= 0xffe0 && c <= 0xffe6) ? 2 : 1;
  }
  return n;
}

// The player's "row col" on a screen (rows of text): the grid starts under
// two lines (the hint and an empty line in a maze, the hint and the distance
// in the jet-pack) and each cell is two columns wide. null when not drawn.
export function where(rows) {
  for (let r = 2; r < rows.length; ++r) {
    const i = rows[r].indexOf('我');
    if (i >= 0) return [r - 2, width(rows[r].slice(0, i)) / 2];
  }
  return null;
}

export class Game {
  constructor(page) {
    this.page = page;
    this.errors = [];
    page.on('pageerror', (e) => this.errors.push(e.message));
    page.on('dialog', (d) => { this.dialogs = (this.dialogs || 0) + 1; d.accept(); });
  }

  static async open(context, url) {
    const g = new Game(await context.newPage());
    await g.load(url);
    return g;
  }

  async load(url) {
    await this.page.goto(url);
    await this.record();
  }

  // Every frame the game shows, as the terminal's rows once it is parsed.
  async record() {
    await this.page.waitForFunction(() => window.Module && window.Module.page && window.qiwenTerm, null, { timeout: WAIT_MS });
    await this.page.evaluate(() => {
      const term = window.qiwenTerm;
      const show = window.Module.page.show;
      window.qiwenFrames = [];
      window.Module.page.show = (bytes) => {
        show(bytes);
        term.write('', () => {
          const b = term.buffer.active, rows = [];
          for (let i = 0; i < term.rows; ++i) rows.push(b.getLine(b.viewportY + i).translateToString(true));
          window.qiwenFrames.push(rows);
        });
      };
    });
  }

  // The screen as the screen reader has it.
  rows() {
    return this.page.evaluate(() => [...document.querySelectorAll('.xterm-accessibility-tree > div')].map((d) => d.textContent));
  }
  async screen() { return (await this.rows()).join('\n'); }

  async waitFor(text, ms = WAIT_MS) {
    try {
      await this.page.waitForFunction((t) => {
        const tree = document.querySelector('.xterm-accessibility-tree');
        return tree && [...tree.children].some((d) => d.textContent.includes(t));
      }, text, { timeout: ms, polling: 5 });
    } catch (e) {
      throw new Error(`the screen never showed "${text}"; it shows:\n${await this.screen()}\n${this.errors.join('\n')}`);
    }
  }

  async waitAt(row, col, ms = WAIT_MS) {
    const deadline = Date.now() + ms;
    for (;;) {
      const at = where(await this.rows());
      if (at && at[0] === row && at[1] === col) return;
      if (Date.now() > deadline) throw new Error(`the player never got to (${row} ${col}); he is at (${at})`);
      await this.page.waitForTimeout(10);
    }
  }

  mark() { return this.page.evaluate(() => window.qiwenFrames.length); }
  frames(mark = 0) { return this.page.evaluate((m) => window.qiwenFrames.slice(m), mark); }
  async waitFrames(mark, n, ms = WAIT_MS) {
    await this.page.waitForFunction(([m, k]) => window.qiwenFrames.length >= m + k, [mark, n], { timeout: ms, polling: 5 });
  }
  // Until a frame since the mark shows what matches re (for screens that
  // come and go faster than the screen reader's rows follow).
  async waitDrawn(mark, re, ms = WAIT_MS) {
    try {
      await this.page.waitForFunction(([m, src]) => {
        const r = new RegExp(src);
        return window.qiwenFrames.slice(m).some((rows) => r.test(rows.join('\n')));
      }, [mark, re.source], { timeout: ms, polling: 5 });
    } catch (e) {
      throw new Error(`no frame showed ${re}; the screen:\n${await this.screen()}`);
    }
  }
  // "row col" of the player on each frame since the mark.
  async trail(mark) { return (await this.frames(mark)).map(where).filter((w) => w).map((w) => w.join(' ')); }
  // [distance, row] of each jet-pack frame since the mark (row null: above the view).
  async flight(mark) {
    const out = [];
    for (const rows of await this.frames(mark)) {
      const m = /累计里程:(\d+)/.exec(rows.join('\n'));
      if (!m) continue;
      const w = where(rows);
      const d = Number(m[1]);
      if (!out.length || out[out.length - 1][0] !== d) out.push([d, w ? w[0] : null]);
    }
    return out;
  }

  // Once a jet-pack frame since the mark shows the player risen, runs
  // `release` (a script) inside the page at once: a watcher in the page does
  // it, so the release follows that frame by a few milliseconds however busy
  // the machine is (a look from here per frame could come frames late, with
  // the player already in the ceiling; some drivers poll from here too).
  async releaseOnRise(mark, release, ms = WAIT_MS) {
    await this.page.evaluate(([m, script]) => {
      window.qiwenReleased = false;
      const watch = setInterval(() => {
        let last = null;
        for (const rows of window.qiwenFrames.slice(m)) {
          if (!/累计里程:\d+/.test(rows.join('\n'))) continue;
          let row = null;
          for (let r = 2; r < rows.length; ++r) if (rows[r].includes('我')) { row = r - 2; break; }
          if (row !== null && last !== null && row < last) {
            clearInterval(watch);
            new Function(script)();
            window.qiwenReleased = true;
            return;
          }
          if (row !== null) last = row;
        }
      }, 2);
    }, [mark, release]);
    await this.page.waitForFunction(() => window.qiwenReleased, undefined, { timeout: ms, polling: 20 });
  }

  down(key) { return this.page.keyboard.down(key); }
  up(key) { return this.page.keyboard.up(key); }
  async press(key, ms = 50) {
    await this.down(key);
    await this.page.waitForTimeout(ms);
    await this.up(key);
  }
  async ctrl(key) {
    await this.down('Control');
    await this.press(key);
    await this.up('Control');
  }
  async pressEach(word) {
    for (const ch of word) await this.press('Key' + ch.toUpperCase());
  }
  // Keys held (in their order) until the screen shows text, then released.
  async holdUntil(text, ...keys) {
    for (const k of keys) await this.down(k);
    await this.waitFor(text);
    for (const k of keys.reverse()) await this.up(k);
  }
  async type(text) {
    await this.page.keyboard.type(text, { delay: 10 });
    await this.page.keyboard.press('Enter');
  }

  // From the main menu into level 1, its story cut by Ctrl+Z held: the
  // player at (1, 1).
  async toLevel1() {
    await this.press('Digit1');
    await this.waitFor('第一关:初探矩阵(冒险中)');
    await this.press('Digit4');
    await this.waitFor('你重重摔落');
    await this.holdUntil('尝试着使用W,A,S,D控制角色进入大门吧!', 'Control', 'KeyZ');
    await this.waitAt(1, 1);
  }

  async toMenu(code = '00000') {
    await this.waitFor('初始存档码:00000');
    await this.type(code);
    await this.waitFor('是否允许游戏访问您的网络');
    await this.type('0');
    await this.waitFor('请选择想要游玩的章节:');
  }
}
