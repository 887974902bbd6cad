// A real xterm.js (6.1, with its keyboard extensions) in headless Chromium,
// bridged to a program in a pseudo-terminal: the terminal the game runs in
// for tests/e2e/xtermjs_*_test.sh (through xtermjs_lib.sh).
//
//   node xtermjs_bridge.mjs MODE DIR COLS ROWS PROGRAM [ARGS...]
//
// MODE: kitty (vtExtensions.kittyKeyboard), win32 (vtExtensions.
// win32InputMode) or both. Every byte the program writes is appended to DIR/dump
// (what it wrote, in order, before xterm.js draws it) and written into
// xterm.js; what xterm.js sends goes to the program. Keys are real key
// events in the page (Playwright's keyboard: keydown and keyup), so
// xterm.js encodes them itself. DIR/ctl.sock takes one command a
// connection, answering "ok" once it is done (or "error ..."):
//   keydown KEY / keyup KEY   (Playwright key names: w, Control, Enter...)
//   type TEXT                 each character pressed and released
//   screen                    the text xterm.js shows (answered after "ok")
// DIR/ready appears once the page and the program run; DIR/exit holds the
// program's status when it ends. The bridge ends when DIR/ctl.sock gets
// "quit", or on SIGTERM.
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { createRequire } from 'node:module';

import pty from '@lydell/node-pty';
import { chromium } from 'playwright-core';

const require = createRequire(import.meta.url);
const [mode, dir, cols, rows, program, ...args] = process.argv.slice(2);
const xtermJs = require.resolve('@xterm/xterm-beta/lib/xterm.js');
const xtermCss = require.resolve('@xterm/xterm-beta/css/xterm.css');
const dump = fs.openSync(path.join(dir, 'dump'), 'a');

const browser = await chromium.launch({
  executablePath: process.env.QIWEN_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  // The sandbox cannot start as root (a CI container); anyone else keeps it.
  args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
});
const page = await browser.newPage();
await page.setContent('<!doctype html><meta charset="utf-8"><body style="margin:0"><div id="t"></div></body>');
await page.addStyleTag({ path: xtermCss });
await page.addScriptTag({ path: xtermJs });

// Page to program, in the order xterm.js sent it. (The program starts once
// xterm.js is there to answer its first queries.)
let child;
await page.exposeFunction('toProgram', (data) => child.write(data));
await page.exposeFunction('toProgramBinary', (data) => child.write(Buffer.from(data, 'binary')));
await page.evaluate(
  ({ mode, cols, rows }) => {
    const term = new window.Terminal({
      cols,
      rows,
      vtExtensions: {
        kittyKeyboard: mode === 'kitty' || mode === 'both',
        win32InputMode: mode === 'win32' || mode === 'both',
      },
    });
    term.open(document.getElementById('t'));
    term.onData((d) => window.toProgram(d));
    term.onBinary((d) => window.toProgramBinary(d));
    term.focus();
    window.term = term;
    window.feed = (b64) => {
      const bin = atob(b64);
      const bytes = new Uint8Array(bin.length);
      for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
      term.write(bytes);
    };
    window.screenText = () => {
      const b = term.buffer.active;
      const lines = [];
      for (let i = 0; i < term.rows; i++) lines.push(b.getLine(b.viewportY + i)?.translateToString(true) ?? '');
      return lines.join('\n');
    };
  },
  { mode, cols: Number(cols), rows: Number(rows) },
);

child = pty.spawn(program, args, {
  name: 'xterm-256color',
  cols: Number(cols),
  rows: Number(rows),
  cwd: process.cwd(),
  env: process.env,
  encoding: null,
});
// Program to page: recorded first, then written into xterm.js, in order.
let toPage = Promise.resolve();
child.onData((data) => {
  const buf = Buffer.isBuffer(data) ? data : Buffer.from(data, 'utf8');
  fs.writeSync(dump, buf);
  const b64 = buf.toString('base64');
  toPage = toPage.then(() => page.evaluate((s) => window.feed(s), b64)).catch(() => {});
});
child.onExit(({ exitCode }) => fs.writeFileSync(path.join(dir, 'exit'), `${exitCode}\n`));

let end;
const ended = new Promise((resolve) => (end = resolve));
const server = net.createServer((conn) => {
  let line = '';
  conn.on('data', async (chunk) => {
    line += chunk.toString('utf8');
    const nl = line.indexOf('\n');
    if (nl < 0) return;
    const [cmd, ...rest] = line.slice(0, nl).split(' ');
    const arg = rest.join(' ');
    try {
      if (cmd === 'keydown') await page.keyboard.down(arg);
      else if (cmd === 'keyup') await page.keyboard.up(arg);
      else if (cmd === 'type') {
        for (const ch of arg) await page.keyboard.press(ch);
      } else if (cmd === 'screen') {
        await toPage;
        conn.end('ok\n' + (await page.evaluate(() => window.screenText())) + '\n');
        return;
      } else if (cmd === 'quit') {
        conn.end('ok\n');
        end();
        return;
      } else throw new Error(`unknown command ${cmd}`);
      conn.end('ok\n');
    } catch (e) {
      conn.end(`error ${e.message}\n`);
    }
  });
});
fs.rmSync(path.join(dir, 'ctl.sock'), { force: true });
server.listen(path.join(dir, 'ctl.sock'));
process.on('SIGTERM', () => end());
fs.writeFileSync(path.join(dir, 'ready'), 'ready\n');

await ended;
server.close();
try {
  child.kill();
} catch {}
await browser.close();
process.exit(0);
