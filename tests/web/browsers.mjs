// Firefox ESR and WebKit for the page tests, behind the few calls of
// playwright-core's API the tests use (browser.newContext, context.newPage,
// context.waitForEvent('page'), and on a page goto, reload, evaluate,
// waitForFunction, keyboard, waitForTimeout, textContent, click, on; a
// context's viewport and deviceScaleFactor; setViewport in Firefox):
// Debian's firefox-esr through puppeteer-core over WebDriver BiDi, and
// Debian's WebKitWebDriver with its MiniBrowser (an X display needed:
// xvfb-run). Never a downloaded browser.
import { spawn } from 'node:child_process';
import net from 'node:net';

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// --- Firefox ESR (puppeteer-core, WebDriver BiDi) ----------------------------

class PuppeteerPage {
  constructor(page, context) {
    this.p = page;
    this.ctx = context;
    const k = page.keyboard;
    this.keyboard = {
      down: (key) => k.down(key), up: (key) => k.up(key), press: (key) => k.press(key),
      type: (text, o = {}) => k.type(text, { delay: o.delay }),
    };
  }
  on(what, f) {
    if (what === 'pageerror') this.p.on('pageerror', (e) => f(e instanceof Error ? e : new Error(String(e))));
    else this.p.on(what, f);
  }
  goto(url) { return this.p.goto(url); }
  reload() { return this.p.reload(); }
  // { width, height, deviceScaleFactor }: BiDi's viewport and its ratio.
  setViewport(v) { return this.p.setViewport(v); }
  evaluate(fn, arg) { return this.p.evaluate(fn, arg); }
  waitForFunction(fn, arg, o = {}) {
    return this.p.waitForFunction(fn, { timeout: o.timeout ?? 30000, polling: o.polling === 'raf' || o.polling === undefined ? 'raf' : o.polling }, arg);
  }
  waitForTimeout(ms) { return sleep(ms); }
  textContent(sel) { return this.p.$eval(sel, (e) => e.textContent); }
  click(sel) { return this.p.click(sel); }
  context() { return this.ctx; }
  async waitForURL(url, ms = 30000) {
    for (const end = Date.now() + ms; this.p.url() !== url; await sleep(20)) if (Date.now() > end) throw new Error(`never at ${url}: ${this.p.url()}`);
  }
  close() { return this.p.close(); }
}

class PuppeteerContext {
  constructor(ctx, options) { this.c = ctx; this.options = options; }
  async newPage() {
    const page = new PuppeteerPage(await this.c.newPage(), this);
    const { viewport, deviceScaleFactor } = this.options;
    if (viewport) await page.setViewport({ ...viewport, deviceScaleFactor: deviceScaleFactor ?? 1 });
    return page;
  }
  async waitForEvent(what) {
    if (what !== 'page') throw new Error(`no ${what} events here`);
    const known = new Set(this.c.targets());
    const t = await this.c.waitForTarget((x) => x.type() === 'page' && !known.has(x), { timeout: 30000 });
    return new PuppeteerPage(await t.page(), this);
  }
  close() { return this.c.close(); }
}

async function firefox() {
  const { default: puppeteer } = await import('puppeteer-core');
  const b = await puppeteer.launch({
    browser: 'firefox', protocol: 'webDriverBiDi', headless: true,
    executablePath: process.env.QIWEN_FIREFOX || '/usr/bin/firefox-esr',
    // The browser's languages are 简体, as in Chromium (lib.mjs).
    extraPrefsFirefox: { 'intl.accept_languages': 'zh-CN' },
  });
  return {
    name: 'firefox',
    newContext: async (options = {}) => new PuppeteerContext(await b.createBrowserContext(), options),
    close: () => b.close(),
  };
}

// --- WebKit (WebKitWebDriver, classic WebDriver over HTTP) -------------------

// WebDriver's key values for the key names the tests use.
const KEYS = {
  Control: '\uE009', Enter: '\uE007', Backspace: '\uE003', ArrowLeft: '\uE012', ArrowRight: '\uE014',
  End: '\uE010', Home: '\uE011', Escape: '\uE00C', Equal: '=', Minus: '-', '\n': '\uE007',
};
const keyValue = (k) => KEYS[k] ?? (/^Key[A-Z]$/.test(k) ? k[3].toLowerCase() : /^Digit\d$/.test(k) ? k[5] : k);

class WebDriverPage {
  constructor(ctx) {
    this.ctx = ctx;
    this.pending = null;
    // Keys sent in one go of the event loop (Promise.all of two downs) go
    // in one actions call, one after the other, as two fingers do.
    const queue = (type, key) => {
      if (!this.pending) {
        const p = { actions: [] };
        p.done = sleep(0).then(() => {
          this.pending = null;
          return ctx.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: p.actions }] });
        });
        this.pending = p;
      }
      this.pending.actions.push({ type, value: keyValue(key) });
      return this.pending.done;
    };
    this.keyboard = {
      down: (key) => queue('keyDown', key),
      up: (key) => queue('keyUp', key),
      press: async (key) => { await queue('keyDown', key); await queue('keyUp', key); },
      type: async (text, o = {}) => {
        for (const ch of text) {
          await queue('keyDown', ch);
          await queue('keyUp', ch);
          if (o.delay) await sleep(o.delay);
        }
      },
    };
  }
  on() { /* no page errors or dialogs reach classic WebDriver */ }
  goto(url) { return this.ctx.call('POST', '/url', { url }); }
  reload() { return this.ctx.call('POST', '/refresh', {}); }
  async evaluate(fn, arg) {
    const script = `const done = arguments[1];
      const answer = (v) => { if (v === undefined) return null; try { JSON.stringify(v); return v; } catch (e) { return !!v; } };
      Promise.resolve().then(() => (${fn.toString()})(arguments[0])).then((v) => done({ v: answer(v) }), (e) => done({ e: String(e && e.stack || e) }));`;
    const r = await this.ctx.call('POST', '/execute/async', { script, args: [arg === undefined ? null : arg] });
    if (r.e) throw new Error(r.e);
    return r.v;
  }
  async waitForFunction(fn, arg, o = {}) {
    const every = typeof o.polling === 'number' ? o.polling : 16;
    for (const end = Date.now() + (o.timeout ?? 30000); ; await sleep(every)) {
      const v = await this.evaluate(fn, arg);
      if (v) return { jsonValue: async () => v };
      if (Date.now() > end) throw new Error(`waitForFunction timed out: ${fn}`);
    }
  }
  waitForTimeout(ms) { return sleep(ms); }
  textContent(sel) { return this.evaluate((s) => document.querySelector(s).textContent, sel); }
  click(sel) { return this.evaluate((s) => document.querySelector(s).click(), sel); }
  context() { return this.ctx; }
}

class WebDriverContext {
  // viewport: the window's size (CSS pixels, the browser's bar included);
  // deviceScaleFactor: its scale (GDK_SCALE), a whole number.
  async start({ viewport, deviceScaleFactor } = {}) {
    if (deviceScaleFactor !== undefined && !Number.isInteger(deviceScaleFactor))
      throw new Error(`WebKitGTK scales a window by whole numbers only, not ${deviceScaleFactor}`);
    this.driver = await driver(deviceScaleFactor ? { GDK_SCALE: String(deviceScaleFactor) } : {});
    const r = await this.driver.call('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          unhandledPromptBehavior: 'accept',
          'webkitgtk:browserOptions': { binary: process.env.QIWEN_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', args: ['--automation'] },
        },
      },
    });
    this.id = r.sessionId;
    if (viewport) await this.call('POST', '/window/rect', { width: viewport.width, height: viewport.height });
    return this;
  }
  call(method, p, body) { return this.driver.call(method, `/session/${this.id}${p}`, body); }
  async newPage() { return (this.page = new WebDriverPage(this)); }
  // A new window (window.open): its address and closing.
  async waitForEvent(what) {
    if (what !== 'page') throw new Error(`no ${what} events here`);
    const main = await this.call('GET', '/window');
    const known = new Set(await this.call('GET', '/window/handles'));
    let handle;
    for (const end = Date.now() + 30000; !handle; await sleep(20)) {
      handle = (await this.call('GET', '/window/handles')).find((h) => !known.has(h));
      if (!handle && Date.now() > end) throw new Error('no new window');
    }
    const on = async (f) => { await this.call('POST', '/window', { handle }); try { return await f(); } finally { await this.call('POST', '/window', { handle: main }); } };
    return {
      waitForURL: async (url) => {
        for (const end = Date.now() + 30000; ; await sleep(20)) {
          const at = await on(() => this.call('GET', '/url'));
          if (at === url) return;
          if (Date.now() > end) throw new Error(`never at ${url}: ${at}`);
        }
      },
      close: () => on(() => this.call('DELETE', '/window')),
    };
  }
  async close() {
    try { await this.driver.call('DELETE', `/session/${this.id}`); } finally { this.driver.stop(); }
  }
}

async function freePort() {
  const s = net.createServer();
  await new Promise((ok) => s.listen(0, '127.0.0.1', ok));
  const { port } = s.address();
  await new Promise((ok) => s.close(ok));
  return port;
}

// A WebKitWebDriver of its own for each context (it holds one session).
async function driver(env = {}) {
  const port = await freePort();
  // The browser's languages are 简体, as in Chromium (lib.mjs): WebKitGTK
  // takes them from the locale's variables.
  const proc = spawn(process.env.QIWEN_WEBKITWEBDRIVER || '/usr/bin/WebKitWebDriver', [`--port=${port}`],
    { stdio: 'ignore', env: { ...process.env, LANGUAGE: 'zh_CN', LC_ALL: 'C.UTF-8', LANG: 'C.UTF-8', ...env } });
  const d = {
    stop: () => proc.kill(),
    async call(method, p, body) {
      const r = await fetch(`http://127.0.0.1:${port}${p}`, {
        method, headers: { 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
      });
      const j = await r.json();
      if (j.value && j.value.error) throw new Error(`${method} ${p}: ${j.value.error}: ${j.value.message}`);
      return j.value;
    },
  };
  for (let i = 0; ; ++i) {
    try { await d.call('GET', '/status'); break; } catch (e) { if (i > 200) { proc.kill(); throw e; } await sleep(25); }
  }
  return d;
}

async function webkit() {
  const open = new Set();
  return {
    name: 'webkit',
    newContext: async (options) => {
      const c = await new WebDriverContext().start(options);
      open.add(c);
      const close = c.close.bind(c);
      c.close = () => { open.delete(c); return close(); };
      return c;
    },
    close: async () => { for (const c of [...open]) await c.close().catch(() => {}); },
  };
}

export async function launchOther(name) {
  if (name === 'firefox') return firefox();
  if (name === 'webkit') return webkit();
  throw new Error(`QIWEN_BROWSER: no browser "${name}" (chromium, firefox, webkit)`);
}
