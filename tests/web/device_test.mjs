// The page on every device, in headless Chromium: the screen fitted to the
// window with the page's own font, touch keys on a phone, offline after one
// visit, what screen readers hear, copying, the saved code, the site only
// where configured, and the glue's clock and texts.
// Run: QIWEN_WEB_DIR=build-web/web node --test tests/web/device_test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { cmapOf } from './cmap.mjs';
import { Game, cellAt, launch, serve } from './lib.mjs';

const root = path.resolve(process.argv[2] || process.env.QIWEN_WEB_DIR || 'build-web/web');
let browser, bare;

before(async () => {
  bare = await serve(root);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  bare?.close();
});

test('the glue: every event on the game clock, a text cut before a character that does not fit', async () => {
  const context = await browser.newContext();
  const g = await Game.open(context, bare.url);
  await g.waitFor('初始存档码:00000');
  // Each event as pushed, with performance.now() just before and after.
  await g.page.evaluate(() => {
    window.qiwenStamps = [];
    const push = window.Module.qiwen.push;
    window.Module.qiwen.push = (e) => {
      const t0 = performance.now();
      push(e);
      window.qiwenStamps.push([e.kind, t0, e.at, performance.now()]);
    };
  });
  await g.page.keyboard.press('KeyX');  // real events, with their own timeStamp
  // Events whose timeStamp is on another clock (5 s ahead, 5 s behind).
  await g.page.evaluate(() => {
    for (const [type, skew] of [['keydown', 5000], ['keyup', -5000]]) {
      const e = new KeyboardEvent(type, { code: 'KeyY', key: 'y', bubbles: true, cancelable: true });
      Object.defineProperty(e, 'timeStamp', { value: performance.now() + skew });
      window.dispatchEvent(e);
    }
    window.dispatchEvent(new Event('blur'));
  });
  const stamps = await g.page.evaluate(() => window.qiwenStamps);
  assert.deepEqual(stamps.map((s) => s[0]), [1, 2, 1, 2, 3]);
  for (const [kind, t0, at, t1] of stamps) assert.ok(at >= t0 && at <= t1, `event ${kind} stamped ${at}, pushed at ${t0}-${t1}`);

  // The text the game takes (qiwen_js_text: cap 4097, as console_web.cpp's
  // buffer): whole characters only, its length the bytes written. Read
  // once the game has ended, its memory no longer in use.
  await g.ctrl('KeyC');
  await g.page.waitForFunction(() => document.body.dataset.state === 'ended');
  const a = (n) => 'a'.repeat(n);
  const cases = [
    ['short', '存档00000', 11],
    ['exactly the bound', a(4096), 4096],
    ['a 3-byte character one byte over', a(4094) + '中', 4094],
    ['a 3-byte character two bytes over', a(4095) + '中', 4095],
    ['a 4-byte character one byte over', a(4093) + '😀', 4093],
    ['a 4-byte character fitting', a(4092) + '😀', 4096],
  ];
  for (const [what, text, bytes] of cases) {
    const got = await g.page.evaluate((t) => {
      const ev = HEAPU8.length - 64, buf = HEAPU8.length - 8192, cap = 4097;
      HEAPU8.fill(0xAA, buf, buf + cap);
      window.Module.qiwen.push({ kind: 4, vk: 0, text: t });
      window.Module.qiwen.next(ev);
      const n = window.Module.qiwen.text(buf, cap);
      const want = new TextEncoder().encode(t);
      let same = true;
      for (let i = 0; i < n; ++i) same = same && HEAPU8[buf + i] === want[i];
      return { n, nul: HEAPU8[buf + n], same };
    }, text);
    assert.deepEqual(got, { n: bytes, nul: 0, same: true }, what);
  }
  await context.close();
});

// The screen's box, the window, the font's widths at the page's size.
function measure(page) {
  return page.evaluate(() => {
    const r = document.querySelector('.xterm-screen').getBoundingClientRect();
    const f = Number(document.body.dataset.fontSize);
    const c = document.createElement('canvas').getContext('2d');
    c.font = `${f}px "qiwen-mono"`;
    return {
      left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height,
      innerWidth, innerHeight, scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.documentElement.scrollHeight,
      font: f, own: document.fonts.check(`${f}px "qiwen-mono"`), latin: c.measureText('A').width, cjk: c.measureText('墙').width,
    };
  });
}

test('the screen fills the window, cells 1:2 with the page\'s font, at every size and after a resize', async () => {
  const sizes = [
    { what: '1280x720', viewport: { width: 1280, height: 720 } },
    { what: '800x600', viewport: { width: 800, height: 600 } },
    { what: 'a phone, upright', viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true },
    { what: 'a phone, on its side', viewport: { width: 844, height: 390 }, isMobile: true, hasTouch: true },
  ];
  for (const { what, ...options } of sizes) {
    const context = await browser.newContext(options);
    const g = await Game.open(context, bare.url);
    await g.waitFor('初始存档码:00000');
    await g.page.waitForFunction(() => document.body.dataset.font === 'own');
    const check = async (label) => {
      await g.page.waitForFunction(() => document.body.dataset.fontSize);
      const m = await measure(g.page);
      const seen = `${label}: ${JSON.stringify(m)}`;
      assert.ok(m.own, `the page's font is not in use: ${seen}`);
      assert.ok(m.left >= 0 && m.top >= 0 && m.right <= m.innerWidth && m.bottom <= m.innerHeight, `cut off: ${seen}`);
      assert.ok(m.scrollWidth <= m.innerWidth && m.scrollHeight <= m.innerHeight, `the page scrolls: ${seen}`);
      // 100 x 40 cells of 1:2, a CJK character exactly two of them.
      assert.ok(Math.abs((m.width / 100) * 2 - m.height / 40) < 0.01, `cells not 1:2: ${seen}`);
      assert.ok(Math.abs(m.cjk - 2 * m.latin) < 0.01, `CJK not twice the Latin: ${seen}`);
      assert.ok(Math.abs(m.width / 100 - m.latin) < 0.01, `a cell is not the font's half em: ${seen}`);
      // It fills the window: a cell one device pixel larger would not fit.
      assert.ok((await cellAt(g.page)).largest, `the screen could be larger: ${seen}`);
      return m;
    };
    const first = await check(what);
    // Turned (or the window resized): it follows.
    await g.page.setViewportSize({ width: options.viewport.height, height: options.viewport.width });
    await g.page.waitForFunction((f) => Number(document.body.dataset.fontSize) !== f, first.font);
    await check(`${what}, turned`);
    assert.deepEqual(g.errors, []);
    await context.close();
  }

  // Without its font (not built, or not loaded) the page takes the
  // system's, whatever its cells, and still fits.
  const fontless = await serve(root, { '/qiwen-mono.woff2': (req, res) => { res.writeHead(404); res.end(); } });
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const g = await Game.open(context, fontless.url);
    await g.waitFor('初始存档码:00000');
    await g.page.waitForFunction(() => document.body.dataset.font === 'system');
    const m = await measure(g.page);
    assert.ok(m.right <= m.innerWidth && m.bottom <= m.innerHeight && m.font >= 8, `without its font: ${JSON.stringify(m)}`);
    await context.close();
  } finally {
    fontless.close();
  }

  // The zoom keys stay the browser's; the game's keys do not.
  const context = await browser.newContext();
  const g = await Game.open(context, bare.url);
  await g.waitFor('初始存档码:00000');
  await g.page.evaluate(() => {
    window.qiwenPrevented = [];
    window.addEventListener('keydown', (e) => window.qiwenPrevented.push([e.code, e.defaultPrevented]), true);
  });
  await g.down('Control');
  for (const k of ['Equal', 'Minus', 'Digit0', 'KeyD']) await g.press(k, 5);
  await g.up('Control');
  assert.deepEqual(await g.page.evaluate(() => window.qiwenPrevented),
    [['ControlLeft', true], ['Equal', false], ['Minus', false], ['Digit0', false], ['KeyD', true]]);
  await context.close();
});

// Fingers on the page's touch keys, through the browser's touch input.
class Fingers {
  constructor(g, cdp) { this.g = g; this.cdp = cdp; this.down = new Map(); this.next = 1; }
  async at(code) {
    return this.g.page.evaluate((c) => {
      const b = document.querySelector(`#touch .pad button[data-code="${c}"]`) || document.querySelector(`#touch button[data-code="${c}"]`);
      const r = b.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    }, code);
  }
  points() { return [...this.down.values()]; }
  async press(code) {
    this.down.set(code, { ...(await this.at(code)), id: this.next++ });
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: this.points() });
  }
  // A finger on each, one after the other as fast as fingers go: a
  // touchstart each, back to back.
  async pressBoth(a, b) {
    const [pa, pb] = [await this.at(a), await this.at(b)];
    this.down.set(a, { ...pa, id: this.next++ });
    const first = this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: this.points() });
    this.down.set(b, { ...pb, id: this.next++ });
    const second = this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: this.points() });
    await Promise.all([first, second]);
  }
  async lift(code) {
    this.down.delete(code);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: this.points() });
  }
  async tap(code) {
    await this.press(code);
    await this.g.page.waitForTimeout(40);
    await this.lift(code);
  }
  async holdUntil(text, ...codes) {
    for (const c of codes) await this.press(c);
    await this.g.waitFor(text);
    for (const c of codes.reverse()) await this.lift(c);
  }
}

test('a phone: the code typed on the soft keyboard, level 1 with D+S held, the jet-pack with W held, by touch', async () => {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
  const g = await Game.open(context, bare.url);
  const cdp = await context.newCDPSession(g.page);
  const t = new Fingers(g, cdp);
  assert.ok(await g.page.evaluate(() => document.body.classList.contains('touch')), 'no touch keys on a touch screen');
  await g.waitFor('初始存档码:00000');
  // The soft keyboard: its text comes as input events (a 229 keydown first).
  await t.tap('Type');
  await g.page.waitForFunction(() => document.activeElement && document.activeElement.id === 'type');
  await g.page.evaluate(() => {
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Unidentified', keyCode: 229, bubbles: true, cancelable: true }));
  });
  await g.page.keyboard.insertText('00000');
  await t.tap('Enter');
  await g.waitFor('是否允许游戏访问您的网络');
  await t.tap('Digit0');
  await t.tap('Enter');
  await g.waitFor('请选择想要游玩的章节:');

  // Level 1, its story cut by Ctrl and Z held with two fingers.
  await t.tap('Digit1');
  await g.waitFor('第一关:初探矩阵(冒险中)');
  await t.tap('Digit4');
  await g.waitFor('你重重摔落');
  // (Z tapped while Ctrl is held: a held touch key repeats, and Ctrl+Z
  // repeated would leave the level too, as on a keyboard.)
  const ctrlZ = async (text) => {
    await t.press('ControlRight');
    await t.tap('KeyZ');
    await g.waitFor(text);
    await t.lift('ControlRight');
  };
  await ctrlZ('尝试着使用W,A,S,D控制角色进入大门吧!');
  await g.waitAt(1, 1);
  for (const k of ['KeyS', 'KeyS', 'KeyS', 'KeyD', 'KeyD', 'KeyD', 'KeyD']) await t.tap(k);
  await g.waitAt(4, 5);
  // D then S, a finger each, held together: one turn, right then down
  // (both lifted once it is drawn, long before they would repeat).
  const mark = await g.mark();
  await t.pressBoth('KeyD', 'KeyS');
  await g.waitFrames(mark, 1);
  await t.lift('KeyS');
  await t.lift('KeyD');
  await g.waitAt(5, 6);
  assert.deepEqual(await g.trail(mark), ['5 6']);
  await ctrlZ('请选择想要游玩的章节:');

  // The jet-pack: W held from the key that starts the flight.
  const flight = await g.mark();
  await t.tap('Digit2');
  await g.waitFor('第八关:计算小能手(冒险中)');
  await t.tap('Digit4');
  await g.waitFor('游戏将在3秒后开始');
  await g.waitFor('累计里程:0', 60000);
  await t.holdUntil('请选择想要游玩的章节:', 'KeyW');
  assert.deepEqual(await g.flight(flight), [[0, 6], [1, 3], [2, 0]]);
  assert.deepEqual(g.errors, []);
  await context.close();
});

// A finger held on a touch key repeats as a held key does: the first
// repeat after 500 ms, then about 30 a second, so D held 1.1 s from (1, 1)
// walks row 1 to the wall at column 8, as on a keyboard; held 0.3 s it
// moves once. Each frame shows one step.
test('a finger held on a touch key walks like a repeating key', async () => {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
  const g = await Game.open(context, bare.url);
  const t = new Fingers(g, await context.newCDPSession(g.page));
  await g.toMenu();
  await g.toLevel1();
  const holds = [['KeyD', 1100, 8, ['1 2', '1 3', '1 4', '1 5', '1 6', '1 7', '1 8']], ['KeyA', 300, 7, ['1 7']]];
  for (const [code, ms, col, trail] of holds) {
    const mark = await g.mark();
    await t.press(code);
    await g.page.waitForTimeout(ms);
    await t.lift(code);
    await g.waitAt(1, col);
    // (Nothing after the lift: a move past it would show by now.)
    await g.page.waitForTimeout(300);
    assert.deepEqual([...new Set(await g.trail(mark))], trail, `${code} held ${ms} ms`);
  }
  assert.deepEqual(g.errors, []);
  await context.close();
});

test('offline: after one visit the page loads and plays with the server gone; a manifest and an icon', async () => {
  const own = await serve(root);
  const context = await browser.newContext();
  const g = await Game.open(context, own.url);
  await g.waitFor('初始存档码:00000');
  await g.page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, { timeout: 30000 });
  const manifest = await g.page.evaluate(async () => {
    const href = document.querySelector('link[rel="manifest"]').href;
    const m = await (await fetch(href)).json();
    const icon = await fetch(new URL(m.icons[0].src, href));
    return { name: m.name, start: m.start_url, icon: icon.ok && icon.headers.get('content-type') };
  });
  assert.deepEqual(manifest, { name: '新·奇纹迷阵录', start: 'qiwen.html', icon: 'image/svg+xml' });
  assert.ok(own.asked.includes('/icon.svg') && !own.asked.includes('/favicon.ico'), own.asked.join(' '));
  own.close();
  await g.page.reload();
  await g.record();
  await g.toMenu();
  await g.press('Digit1');
  await g.waitFor('第一关:初探矩阵(冒险中)');
  assert.deepEqual(g.errors, []);
  await context.close();
});

// The texts of every live region in the accessibility tree.
async function spoken(page, cdp) {
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const text = (n) => [n.name?.value || '', ...(n.childIds || []).map((c) => byId.get(c)).filter(Boolean).map(text)].join(' ');
  return nodes.filter((n) => (n.properties || []).some((p) => p.name === 'live' && p.value.value !== 'off')).map(text).join('\n');
}

test('screen readers hear each new screen; copying; the saved code offered; no site: G does nothing; leaving the bare login asks nothing', async () => {
  const context = await browser.newContext({ permissions: ['clipboard-read', 'clipboard-write'] });
  const g = await Game.open(context, bare.url);
  const cdp = await context.newCDPSession(g.page);
  const hears = async (text) => {
    const deadline = Date.now() + 30000;
    for (;;) {
      const s = await spoken(g.page, cdp);
      if (s.includes(text)) return;
      if (Date.now() > deadline) throw new Error(`never announced "${text}"; announced:\n${s}`);
      await g.page.waitForTimeout(50);
    }
  };
  await g.waitFor('初始存档码:00000');
  await hears('初始存档码:00000');

  // At the bare login nothing would be lost: no question before leaving.
  await g.page.reload();
  await g.record();
  assert.equal(g.dialogs || 0, 0);
  await g.toMenu();
  await hears('请选择想要游玩的章节:');
  // Many screens on: each still heard.
  for (let i = 0; i < 3; ++i) {
    await g.ctrl('KeyZ');
    await hears('这是一座由汉字砌成的迷阵');
    await g.press('KeyD');
    await hears('版本更新说明一览');
    await g.press('KeyQ');
    await hears('请选择想要游玩的章节:');
  }

  // No site: G opens nothing and asks the server for nothing.
  let opened = 0;
  context.on('page', () => ++opened);
  await g.press('KeyG');
  await g.ctrl('KeyZ');
  await g.waitFor('这是一座由汉字砌成的迷阵');
  await g.press('KeyQ');
  await g.waitFor('请选择想要游玩的章节:');
  assert.equal(opened, 0);
  assert.deepEqual(bare.asked.filter((p) => p.startsWith('/nvx/')), []);

  // A selection and Ctrl+C copies; the game goes on.
  await g.page.evaluate(() => window.qiwenTerm.select(0, 0, 12));
  const sel = await g.page.evaluate(() => window.qiwenTerm.getSelection());
  await g.ctrl('KeyC');
  await g.page.waitForFunction((s) => navigator.clipboard.readText().then((t) => t === s), sel);
  assert.equal(await g.page.evaluate(() => document.body.dataset.state), 'playing');
  await g.page.evaluate(() => window.qiwenTerm.clearSelection());

  // A save: the button copies its code; after a reload the login offers it.
  await g.press('Digit0');
  await g.waitFor('修改已生效:');
  const code = /修改已生效:(\S{5})/.exec(await g.screen())[1];
  await g.page.click('#copy');
  await g.page.waitForFunction((c) => navigator.clipboard.readText().then((t) => t === c), code);
  await g.page.reload();
  await g.record();
  assert.equal(g.dialogs, 1, 'leaving after the login did not ask');
  await g.waitFor('初始存档码:00000');
  await g.page.waitForSelector('#use-saved:not([hidden])');
  assert.ok((await g.page.textContent('#use-saved')).includes(code));
  await g.page.click('#use-saved');
  await g.waitFor('是否允许游戏访问您的网络');
  assert.ok((await g.rows()).some((r) => r.trim() === code), await g.screen());
  assert.ok(await g.page.isHidden('#use-saved'));
  assert.deepEqual(g.errors, []);
  await context.close();
});

// Every text the page can draw, read here on its own: the C++ literals of
// the game and its console (escapes resolved; UTF-8 bytes where they are,
// GBK the rest), the notice board's files (GBK), the page's own files.
function texts() {
  const top = new URL('../../', import.meta.url).pathname;
  const files = (dir, re) => fs.readdirSync(path.join(top, dir)).filter((f) => re.test(f)).map((f) => path.join(top, dir, f));
  const out = [];
  const token = /\/\/[^\n]*|\/\*[\s\S]*?\*\/|(?:u8|[uUL])?R"([^()\\ ]{0,16})\(([\s\S]*?)\)\1"|(?:u8|[uUL])?"((?:[^"\\\n]|\\.)*)"|'((?:[^'\\\n]|\\.)*)'/g;
  const utf8 = new TextDecoder('utf-8', { fatal: true }), gbk = new TextDecoder('gbk');
  for (const f of ['shell', 'screens', 'levels', 'platform', 'platform/replay', 'platform/term', 'platform/web'].flatMap((d) => files(d, /\.(cpp|h)$/))) {
    if (f.endsWith('.h') && /platform/.test(f)) continue;
    for (const m of fs.readFileSync(f, 'utf8').matchAll(token)) {
      if (m[2] !== undefined) { out.push(m[2]); continue; }
      const body = m[3] ?? m[4];
      if (body === undefined) continue;
      const bytes = [];
      const enc = new TextEncoder();
      for (let i = 0; i < body.length;) {
        if (body[i] !== '\\') { const cp = body.codePointAt(i); const ch = String.fromCodePoint(cp); bytes.push(...enc.encode(ch)); i += ch.length; continue; }
        const e = body.slice(i + 1);
        let k;
        if ((k = /^x([0-9a-fA-F]+)/.exec(e))) bytes.push(parseInt(k[1], 16) & 0xff);
        else if ((k = /^([0-7]{1,3})/.exec(e))) bytes.push(parseInt(k[1], 8) & 0xff);
        else if ((k = /^u([0-9a-fA-F]{4})/.exec(e))) bytes.push(...enc.encode(String.fromCodePoint(parseInt(k[1], 16))));
        else { k = [e[0]]; bytes.push({ n: 10, t: 9, r: 13 }[e[0]] ?? e.charCodeAt(0)); }
        i += 1 + k[0].length;
      }
      const b = Uint8Array.from(bytes);
      try { out.push(utf8.decode(b)); } catch { out.push(gbk.decode(b)); }
    }
  }
  for (const f of files('strings', /\.nvx$/)) out.push(gbk.decode(fs.readFileSync(f)));
  for (const f of ['web/qiwen.html', 'web/lang.js', 'web/page.js', 'web/replay.js']) out.push(fs.readFileSync(path.join(top, f), 'utf8'));
  return out;
}

test('the page\'s font has every character the page can draw', async () => {
  const has = cmapOf(fs.readFileSync(path.join(root, 'qiwen-mono.woff2')));
  // (Control characters are not drawn.)
  const missing = (text) => [...new Set([...text].filter((c) => /[^\s\x00-\x1f\x7f\ufffd]/.test(c) && !has.has(c.codePointAt(0))))].join('');
  // As drawn: the login screen (the title's dot is "・" there).
  const context = await browser.newContext();
  const g = await Game.open(context, bare.url);
  await g.waitFor('初始存档码:00000');
  const login = await g.screen();
  assert.ok(login.includes('・'), login);
  await context.close();
  const all = texts();
  assert.ok(all.some((t) => t.includes('终端窗口太小')), 'the size line is not among the texts read');
  for (const [what, text] of [['the login screen', login], ['every text of the sources', all.join('\n')]])
    assert.equal(missing(text), '', `${what}: characters missing from the font`);
  // 繁體's font: the same texts, its catalogue and notices, and the page's
  // own in 繁體 (web/lang.js's table).
  const tc = cmapOf(fs.readFileSync(path.join(root, 'qiwen-mono-tc.woff2')));
  const top = new URL('../../', import.meta.url).pathname;
  const hant = [fs.readFileSync(path.join(top, 'po/zh_Hant.po'), 'utf8'),
    ...fs.readdirSync(path.join(top, 'strings/zh_Hant')).map((f) => new TextDecoder('gbk').decode(fs.readFileSync(path.join(top, 'strings/zh_Hant', f))))];
  assert.ok(all.join('').includes('全螢幕遊戲'), 'the page\'s 繁體 texts are not among the texts read');
  const missingTc = [...new Set([...all.concat(hant).join('\n')].filter((c) => /[^\s\x00-\x1f\x7f\ufffd]/.test(c) && !tc.has(c.codePointAt(0))))].join('');
  assert.equal(missingTc, '', '繁體\'s font: characters missing');
});
