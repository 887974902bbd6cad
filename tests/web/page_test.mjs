// The game in its web page, in headless Chromium with real keydown and
// keyup events. QIWEN_WEB_DIR (or the first argument): the built folder,
// build-web/web by default. Run: node --test tests/web/page_test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { Game, browserName, cellAt, launch, serve, zoomTo } from './lib.mjs';

const root = path.resolve(process.argv[2] || process.env.QIWEN_WEB_DIR || 'build-web/web');
let browser, site, bare;
// What the site answers for its version file; a newer version by default.
let version;
const announce = (body) => (req, res) => {
  res.writeHead(200, { 'content-type': 'text/plain' });
  res.end(body);
};
const newer = announce('3\r\n');

// The site's answers of tests/download_answers.inc, the table every
// backend's download tests run, each served at /nvx/<path>.
const answers = fs.readFileSync(new URL('../download_answers.inc', import.meta.url), 'utf8').split('\n')
  .filter((line) => line.startsWith('ANSWER('))
  .map((line) => {
    const [what, at, status, location, body, times, kept, keptByABrowser] = JSON.parse('[' + line.slice(7, -1) + ']');
    return { what, at, status, location, body, times, kept, keptByABrowser };
  });
const answering = (a) => (req, res) => {
  const headers = a.location ? { location: a.location.includes('://') ? a.location : '/nvx/' + a.location } : {};
  res.writeHead(a.status, headers);
  res.end(a.status === 204 ? undefined : a.body.repeat(a.times));
};
const answerAt = (at) => answers.find((a) => a.at === at);

// The login with a fresh code, letting the game go online.
async function online(g) {
  await g.waitFor('初始存档码:00000');
  await g.type('00000');
  await g.waitFor('是否允许游戏访问您的网络');
  await g.type('1');
}

before(async () => {
  version = newer;
  const table = Object.fromEntries(answers.map((a) => ['/nvx/' + a.at, answering(a)]));
  // The site is the page's own folder here; `bare` is the page as built:
  // no site.
  site = await serve(root, { ...table, '/nvx/data.txt': (req, res) => version(req, res), '/nvx/down.html': 'the download page' }, { site: '.' });
  bare = await serve(root);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  site?.close();
  bare?.close();
});

test('login, main menu, a save kept over a reload, the farewell', async () => {
  const context = await browser.newContext();
  const g = await Game.open(context, site.url);
  await g.toMenu();
  await g.waitFor('第二章节:暂未解锁(0/7)');
  await g.press('Digit0');
  await g.waitFor('修改已生效:');
  const code = /修改已生效:(\S{5})/.exec(await g.screen())[1];
  assert.equal(await g.page.evaluate(() => localStorage.getItem('qiwen/userdata.txt')), code);

  // Leaving the page while the game runs asks first (accepted here).
  await g.page.reload();
  // (Classic WebDriver answers the question itself, unseen.)
  if (browserName !== 'webkit') assert.ok(g.dialogs >= 1, 'no question before the page was left');
  await g.record();
  await g.waitFor('初始存档码:00000');
  assert.equal(await g.page.textContent('#saved'), '浏览器里保存的存档码:' + code);
  assert.equal(await g.page.evaluate(() => localStorage.getItem('qiwen/userdata.txt')), code);

  // Ctrl+C ends the game: the farewell names the code, the page lets go.
  await g.toMenu(code);
  await g.ctrl('KeyC');
  await g.waitFor('游戏已结束,当前存档码:' + code);
  assert.deepEqual(await g.page.evaluate(() => [document.body.dataset.state, document.body.dataset.status]), ['ended', '130']);
  assert.deepEqual(g.errors, []);
  await context.close();
});

test('Ctrl+W kept for the game: full screen with the keyboard locked, both let go at the end', { skip: browserName !== 'chromium' && 'the keyboard lock is Chromium\'s' }, async () => {
  const context = await browser.newContext();
  const g = await Game.open(context, site.url);
  await g.waitFor('初始存档码:00000');
  await g.page.evaluate(() => {
    window.qiwenLock = 'not asked';
    const lock = navigator.keyboard.lock.bind(navigator.keyboard);
    navigator.keyboard.lock = (keys) => lock(keys).then(() => { window.qiwenLock = 'locked'; });
  });
  await g.page.click('#fullscreen');
  await g.page.waitForFunction(() => document.fullscreenElement && window.qiwenLock === 'locked');
  // The keys still reach the game.
  await g.toMenu();
  await g.ctrl('KeyC');
  await g.waitFor('游戏已结束,当前存档码:');
  await g.page.waitForFunction(() => !document.fullscreenElement);
  assert.deepEqual(g.errors, []);
  await context.close();
});

test('the prompts: edited with the line editor, typed ahead', async () => {
  const context = await browser.newContext();
  const g = await Game.open(context, site.url);
  await g.waitFor('初始存档码:00000');
  // "00Q00", two to the left, the Q rubbed out, to the end, one more 0.
  await g.page.keyboard.type('00Q00', { delay: 10 });
  for (const k of ['ArrowLeft', 'ArrowLeft', 'Backspace', 'End']) await g.page.keyboard.press(k);
  await g.type('0');
  await g.waitFor('是否允许游戏访问您的网络');
  assert.ok((await g.rows()).some((r) => r.trim() === '00000'), await g.screen());
  await context.close();

  // The code and the network answer typed in one go, before the questions.
  const again = await Game.open(await browser.newContext(), site.url);
  await again.waitFor('初始存档码:00000');
  await again.page.keyboard.type('00000\n0\n', { delay: 5 });
  await again.waitFor('请选择想要游玩的章节:');
  assert.deepEqual([...g.errors, ...again.errors], []);
  await again.page.context().close();
});

test('level 1: the story cut by Ctrl+Z, D and S pressed together move in one turn, Ctrl+Z leaves', async () => {
  const context = await browser.newContext();
  const g = await Game.open(context, site.url);
  await g.toMenu();
  await g.toLevel1();

  // Down column 1 to row 4, along row 4 to column 5: one press a turn.
  await g.pressEach('SSSDDDD');
  await g.waitAt(4, 5);
  // Both keys go down back to back, as a player's two fingers do: D's press
  // ends the wait and S comes a millisecond or so later, inside the chord
  // window. D moves first, to (4, 6), then S from there to (5, 6), in the
  // one turn: no frame shows the player at (4, 6).
  const mark = await g.mark();
  await Promise.all([g.down('KeyD'), g.down('KeyS')]);
  await g.waitAt(5, 6);
  await g.waitFrames(mark, 1);
  await Promise.all([g.up('KeyD'), g.up('KeyS')]);
  assert.deepEqual(await g.trail(mark), ['5 6']);

  // Ctrl+Z held at a turn's tests leaves the level.
  await g.holdUntil('请选择想要游玩的章节:', 'Control', 'KeyZ');
  assert.deepEqual(g.errors, []);
  await context.close();
});

test('the jet-pack: W held rises, released (or the keyboard lost) falls', async () => {
  const context = await browser.newContext();
  const g = await Game.open(context, site.url);
  await g.toMenu();
  const toFlight = async () => {
    await g.press('Digit2');
    await g.waitFor('第八关:计算小能手(冒险中)');
    await g.press('Digit4');
    await g.waitFor('游戏将在3秒后开始');
  };

  // 1. The story typed whole; W's press starts the flight and W stays held:
  // up 3 rows a frame into the ceiling.
  let mark = await g.mark();
  await toFlight();
  await g.waitFor('累计里程:0', 60000);
  await g.holdUntil('请选择想要游玩的章节:', 'KeyW');
  // (Every screen reaches the page, the last frame too, cleared for the
  // menu without a wait.)
  assert.deepEqual(await g.flight(mark), [[0, 6], [1, 3], [2, 0]]);

  // 2. The story cut by Ctrl+Z, whose press starts the flight: he sinks a
  // row a frame; W goes down at distance 2 or later and is let go once a
  // frame shows him risen (by its keyup, or by the page losing the
  // keyboard while W is still down), and he sinks again to the floor.
  // Each is done inside the page the moment a frame shows the rise (the
  // page takes a key-up event as the keyboard's); the keyboard's own W comes
  // up after the flight.
  const letGo = {
    keyup: "window.dispatchEvent(new KeyboardEvent('keyup', { code: 'KeyW', key: 'w' }))",
    blur: "window.dispatchEvent(new Event('blur'))",
  };
  for (const [how, release] of Object.entries(letGo)) {
    mark = await g.mark();
    await toFlight();
    await g.waitFor('你来到了一个管道中');
    await g.down('Control');
    await g.down('KeyZ');
    await g.waitDrawn(mark, /累计里程:0/);
    await g.up('KeyZ');
    await g.up('Control');
    await g.waitDrawn(mark, /累计里程:([2-9]|\d\d)/);
    await g.down('KeyW');
    await g.releaseOnRise(mark, release);
    await g.waitFor('请选择想要游玩的章节:');
    await g.up('KeyW');
    const f = await g.flight(mark);
    const steps = f.slice(1).map(([, row], i) => row - f[i][1]);
    const first = steps.indexOf(-3), last = steps.lastIndexOf(-3);
    const seen = `${how}: ${JSON.stringify(f)}`;
    assert.ok(first >= 2, `rose before W went down: ${seen}`);
    assert.ok(steps.slice(first, last + 1).every((s) => s === -3), `W held did not lift every frame: ${seen}`);
    assert.ok(steps.every((s) => s === -3 || s === 1) && last < steps.length - 1, `not a rise then a fall: ${seen}`);
    assert.equal(f[f.length - 1][1], 13, `the flight did not end on the floor: ${seen}`);
  }
  assert.deepEqual(g.errors, []);
  await context.close();
});

test('the version file: only a whole small one in time counts', async () => {
  const cases = [
    { what: 'one line announcing a newer version', answer: newer, shown: true },
    { what: 'the same line, but the file past 64 KiB', answer: announce('3\r\n' + 'x'.repeat(64 * 1024)), shown: false },
    {
      what: 'no answer within the 4 seconds',
      answer: (req, res) => { setTimeout(() => newer(req, res), 8000); },
      shown: false,
    },
    { what: 'an error status', answer: (req, res) => { res.writeHead(404); res.end('3\r\n'); }, shown: false },
  ];
  try {
    for (const c of cases) {
      version = c.answer;
      const context = await browser.newContext();
      const g = await Game.open(context, site.url);
      await g.waitFor('初始存档码:00000');
      await g.type('00000');
      await g.waitFor('是否允许游戏访问您的网络');
      const asked = Date.now();
      await g.type('1');
      await g.waitFor('请选择想要游玩的章节:');
      assert.equal((await g.screen()).includes('最新版本:v1.1.1'), c.shown, c.what);
      if (c.what.includes('4 seconds')) assert.ok(Date.now() - asked < 7500, 'the download was not cut at its time limit');
      await context.close();
    }
  } finally {
    version = newer;
  }
});

// The rule is the game's own, in C++: one browser shows the page hands it
// over; the others would only repeat it, at a minute each.
test('the version file: every answer of the table gives what it says (the browser follows its own redirects)', { skip: browserName !== 'chromium' && 'the table runs in Chromium' }, async () => {
  try {
    for (const a of answers) {
      version = answering(a);
      let end = a;
      for (let hops = 0; hops < 20 && end.location && answerAt(end.location); ++hops) end = answerAt(end.location);
      const context = await browser.newContext();
      const g = await Game.open(context, site.url);
      await online(g);
      await g.waitFor('请选择想要游玩的章节:');
      const kept = await g.page.evaluate(() => {
        try { return Array.from(FS.readFile('/data.txt'), (c) => String.fromCharCode(c)).join(''); } catch (e) { return null; }
      });
      assert.equal(kept, a.keptByABrowser ? end.body.repeat(end.times) : null, a.what);
      const announced = a.keptByABrowser && end.body.repeat(end.times).split('\n')[0].replace(/\r$/, '') === '3';
      assert.equal((await g.screen()).includes('最新版本:v1.1.1'), announced, a.what);
      await context.close();
    }
  } finally {
    version = newer;
  }
});

test('the site and the files: the version check, the download page in a new tab, the notice board, shortcuts kept, the message box', async () => {
  const context = await browser.newContext();
  const g = await Game.open(context, site.url);
  await online(g);
  await g.waitFor('最新版本:v1.1.1(请前往官网更新)');

  const opened = context.waitForEvent('page');
  await g.press('KeyG');
  const tab = await opened;
  await tab.waitForURL(new URL('nvx/down.html', site.url).href);
  await tab.close();

  // The notice board's files came with the page: Ctrl+Z shows page 1, D
  // page 2, another key goes back.
  await g.ctrl('KeyZ');
  await g.waitFor('这是一座由汉字砌成的迷阵');
  await g.press('KeyD');
  await g.waitFor('版本更新说明一览');
  await g.press('KeyQ');
  await g.waitFor('请选择想要游玩的章节:');

  // A browser shortcut on a game key does not fire: the page keeps it.
  await g.page.evaluate(() => {
    window.qiwenPrevented = [];
    window.addEventListener('keydown', (e) => window.qiwenPrevented.push(e.defaultPrevented), true);
  });
  await g.ctrl('KeyD');
  assert.deepEqual(await g.page.evaluate(() => window.qiwenPrevented), [true, true]);

  // The control panel: a key it has no use for shows the message box over
  // the screen; a key closes it and the panel shows again.
  await g.ctrl('KeyE');
  await g.waitFor('控制台(第1页)');
  await g.press('KeyQ');
  await g.waitFor('该功能暂未实现,敬请期待!');
  await g.waitFor('控制台(第1页)');
  await g.press('KeyQ');
  await g.page.waitForFunction(() => {
    const text = document.querySelector('.xterm-accessibility-tree').textContent;
    return text.includes('单击B返回首页') && !text.includes('敬请期待');
  }, null, { timeout: 30000 });
  assert.deepEqual(g.errors, []);
  await context.close();
});

test('the screen: inside the window in the page\'s own font, cells 1:2, a CJK character two of them', async () => {
  const context = await browser.newContext();
  const g = await Game.open(context, site.url);
  await g.waitFor('初始存档码:00000');
  await g.page.waitForFunction(() => document.body.dataset.font, null, { timeout: 30000 });
  const m = await g.page.evaluate(() => {
    const r = document.querySelector('.xterm-screen').getBoundingClientRect();
    const f = Number(document.body.dataset.fontSize);
    const c = document.createElement('canvas').getContext('2d');
    c.font = `${f}px "qiwen-mono"`;
    return {
      font: document.body.dataset.font, inside: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight,
      cell: [r.width / 100, r.height / 40], latin: c.measureText('A').width, cjk: c.measureText('墙').width,
    };
  });
  const seen = JSON.stringify(m);
  assert.equal(m.font, 'own', seen);
  assert.ok(m.inside, seen);
  assert.ok(Math.abs(2 * m.cell[0] - m.cell[1]) < 0.01, seen);
  assert.ok(Math.abs(m.cjk - 2 * m.latin) < 0.01, seen);
  await context.close();
});

// A tap as short as a phone's soft keyboard gives (down and up in one
// task, 0 ms apart) still acts at a menu: the press that ended the wait
// counts as held at the menu's test.
test('a 0 ms tap at the main menu, from the keyboard and from the soft keyboard', async () => {
  const taps = {
    'a key': () => {
      for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, { code: 'Digit1', key: '1', bubbles: true, cancelable: true }));
    },
    'the soft keyboard': () => {
      const box = document.getElementById('type');
      box.value = '1';
      box.dispatchEvent(new InputEvent('input', { data: '1', inputType: 'insertText', bubbles: true }));
    },
  };
  for (const [what, tap] of Object.entries(taps)) {
    const context = await browser.newContext();
    const g = await Game.open(context, site.url);
    await g.toMenu();
    await g.page.evaluate(tap);
    await g.waitFor('第一关:初探矩阵(冒险中)').catch((e) => { throw new Error(`${what}: ${e.message}`); });
    await context.close();
  }
});

// The page's announcements so far (said), and a wait until they include a text (hears).
function announcements(g) {
  const said = () => g.page.evaluate(() => document.getElementById('announce').textContent);
  const hears = async (text) => {
    await g.page.waitForFunction((t) => document.getElementById('announce').textContent.includes(t), text, { timeout: 30000 })
      .catch(async () => { throw new Error(`never announced "${text}"; announced: ${await said()}`); });
  };
  return { said, hears };
}

// What a screen reader is told: what changed, once; a move in a maze nothing.
test('announced: the network question under the unchanged title, not a move in a maze; F2 the player\'s cell', async () => {
  const context = await browser.newContext();
  const g = await Game.open(context, site.url);
  const { said, hears } = announcements(g);
  const forget = () => g.page.evaluate(() => { document.getElementById('announce').textContent = ''; });
  await g.waitFor('初始存档码:00000');
  await hears('初始存档码:00000');
  await forget();
  await g.type('00000');
  await hears('是否允许游戏访问您的网络?');
  // Only what is new: the title and the code prompt above it are not said again.
  assert.ok(!(await said()).includes('初始存档码'), await said());
  await g.type('0');
  await g.waitFor('请选择想要游玩的章节:');
  await g.toLevel1();
  await hears('尝试着使用W,A,S,D控制角色进入大门吧!');
  await forget();
  await g.press('KeyD');
  await g.waitAt(1, 2);
  // (Past the 150 ms the page lets the drawing settle.)
  await g.page.waitForTimeout(400);
  assert.equal(await said(), '');
  // F2 (the page's) says the player's cell and what is around it.
  await g.page.evaluate(() => window.dispatchEvent(new KeyboardEvent('keydown', { code: 'F2', key: 'F2', bubbles: true, cancelable: true })));
  assert.equal(await said(), '我在第2行第3格;上墙,下墙,左空,右空。');
  assert.deepEqual(g.errors, []);
  await context.close();
});

// Each answer heard once: level 3's code prompt and its win and loss, the
// shop's answer, the control panel's. (A text is counted once the screen
// after it has been heard: a second saying would have come by then.)
test('announced once: level 3\'s code prompt, its win and loss texts, the shop\'s and the panel\'s answers', async () => {
  const context = await browser.newContext();
  const g = await Game.open(context, site.url);
  const { said, hears } = announcements(g);
  // Heard since the last forget(): each of `texts` exactly once.
  const once = async (...texts) => {
    const all = await said();
    for (const t of texts) assert.equal(all.split(t).length - 1, 1, `"${t}" heard ${all.split(t).length - 1} times: ${all}`);
    await g.page.evaluate(() => { document.getElementById('announce').textContent = ''; });
  };
  const menu = '请选择想要游玩的章节:';
  // Level 3 open (the code 0b000), its exit reached on normal.
  await g.toMenu('0b000');
  const toPrompt = async () => {
    await g.press('Digit1');
    // (Passed after the win: its status changes.)
    await g.waitFor('第三关:我的密码!');
    await g.press('Digit6');
    // The story the first time only, cut by Ctrl+Z held.
    const note = '你在起点处发现一张纸条';
    await g.page.waitForFunction((n) => [...document.querySelectorAll('.xterm-accessibility-tree > div')]
      .some((d) => d.textContent.includes('密码游戏') || d.textContent.includes(n)), note, { timeout: 30000 });
    if ((await g.screen()).includes('密码游戏')) await g.holdUntil(note, 'Control', 'KeyZ');
    await g.pressEach('DDDDDDDDDDDDSSAAAASSSDSSSAASADS');
    await hears('请输入密码!');
  };
  // (what, into it, what is heard once, then out and what is heard next)
  const cases = [
    ['the code prompt and the win', async () => { await toPrompt(); await once('请输入密码!'); await g.type('137'); },
      ['石头上突然出现一条裂痕', '按任意键返回首页'], 'KeyQ', menu],
    ['the loss', async () => { await toPrompt(); await once('请输入密码!'); await g.type('1'); },
      ['刺耳的警报声', '过关失败,按任意键返回主页'], 'KeyQ', menu],
    ['the shop', async () => { await g.press('KeyS'); await g.waitFor('阿砾的良心商店'); await once(); await g.press('Digit2'); },
      ['金币不足,购买失败!'], 'KeyQ', menu],
    ['the panel', async () => { await g.ctrl('KeyE'); await g.waitFor('控制台(第1页)'); await once(); await g.press('Digit1'); },
      // (The row grew by a mark: said whole, so that the mark goes with its
      // mode and not with the row that lost it, said after it.)
      ['1.简单模式(已选择)'], 'KeyB', menu],
  ];
  await once();
  for (const [what, into, heard, out, next] of cases) {
    try {
      await into();
      for (const t of heard) await hears(t);
      await g.press(out);
      await g.waitFor(next);
      await hears(next);
      await once(...heard);
    } catch (e) {
      e.message = `${what}: ${e.message}`;
      throw e;
    }
  }
  assert.deepEqual(g.errors, []);
  await context.close();
});

// The one size rule, whatever the engine: the largest cell of whole device
// pixels whose 100 x 40 fit the screen's box; with the page's font 1:2.
test('the grid: the largest whole device-pixel cell that fits', async () => {
  const context = await browser.newContext();
  const g = await Game.open(context, site.url);
  await g.waitFor('初始存档码:00000');
  await g.page.waitForFunction(() => document.body.dataset.font && document.body.dataset.cell, null, { timeout: 30000 });
  const m = await g.page.evaluate(() => {
    const box = document.getElementById('screen'), r = document.querySelector('.xterm-screen').getBoundingClientRect();
    return { w: box.clientWidth, h: box.clientHeight, dpr: devicePixelRatio, cell: document.body.dataset.cell, font: document.body.dataset.font, screen: [r.width, r.height] };
  });
  const seen = JSON.stringify(m);
  assert.equal(m.font, 'own', seen);
  const [cw, ch] = m.cell.split('x').map(Number);
  const fits = (c, high = 2 * c) => Math.round((c * 100) / m.dpr) <= m.w && Math.round((high * 40) / m.dpr) <= m.h;
  assert.ok(Math.abs(ch - 2 * cw) <= 1, `not 1:2 to a device pixel: ${seen}`);
  assert.ok(fits(cw, ch) && !fits(cw + 1), `not the largest cell that fits: ${seen}`);
  assert.ok(m.screen[0] <= m.w && m.screen[1] <= m.h, seen);
  await context.close();
});

test('every device pixel ratio: the largest whole cell, a zoom never smaller than at 1', async () => {
  // WebKitGTK's ratio is its window's scale: whole numbers, one window
  // each. Not 3 there: it lays text out in whole CSS pixels (the width of
  // "W" at 7.33 px is 4), so no font size makes a cell of 12 device pixels
  // 1:2 (docs/web.md).
  const inPlay = browserName !== 'webkit';
  const ratios = inPlay ? [1, 1.1, 1.25, 1.5, 1.75, 2, 2.625, 3] : [1, 2];
  // A window of 1280 x 1200 device pixels zoomed in: fewer CSS pixels, the
  // same device pixels (the width decides the cell here at every zoom).
  let context = null, g = null, atOne = null;
  for (const dpr of ratios) {
    const width = Math.floor(1280 / dpr), height = Math.floor(1200 / dpr);
    if (!g || !inPlay) {
      await context?.close();
      context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: dpr });
      g = await Game.open(context, bare.url);
      await g.waitFor('初始存档码:00000');
      await g.page.waitForFunction(() => document.body.dataset.font === 'own');
    }
    if (inPlay) await zoomTo(g, width, height, dpr);
    await g.page.waitForFunction((d) => Math.abs(devicePixelRatio - d) < 1e-3 && document.body.dataset.cell, dpr);
    // (Until the fit after the change has run.)
    await g.page.waitForFunction(() => {
      const box = document.getElementById('screen'), [cw, ch] = document.body.dataset.cell.split('x').map(Number);
      const fits = (c, high = 2 * c) => Math.round((c * 100) / devicePixelRatio) <= box.clientWidth && Math.round((high * 40) / devicePixelRatio) <= box.clientHeight;
      return fits(cw, ch) && !fits(cw + 1);
    }, null, { timeout: 10000 }).catch(() => {});
    const c = await cellAt(g.page);
    const seen = JSON.stringify(c);
    assert.ok(c.largest, `not the largest whole cell: ${seen}`);
    assert.ok(Math.abs(c.ch - 2 * c.cw) <= 1, `not 1:2 to a device pixel: ${seen}`);
    atOne ??= c.cw;
    assert.ok(c.cw >= atOne, `smaller than at 1 (${atOne}): ${seen}`);
    assert.deepEqual(g.errors, []);
  }
  await context.close();
});

// A catalogue's translation of a one-line message (po/LL.po), as the page shows it.
function translated(lang, msgid) {
  const po = fs.readFileSync(new URL(`../../po/${lang}.po`, import.meta.url), 'utf8');
  const at = po.indexOf(`\nmsgid "${msgid}"\nmsgstr "`);
  assert.ok(at >= 0, `${lang}.po has no one-line ${msgid}`);
  const start = po.indexOf('msgstr "', at) + 8;
  return po.slice(start, po.indexOf('"\n', start));
}

test('the language: the browser\'s by the game\'s rule, then the one chosen on the page, remembered; 繁體 in its own font', async () => {
  // (A context's browser languages are Playwright's, in Chromium.)
  if (browserName !== 'chromium') return;
  const context = await browser.newContext({ locale: 'zh-TW' });
  const g = await Game.open(context, bare.url);
  await g.waitFor(translated('zh_Hant', '初始存档码:') + '00000');
  assert.equal(await g.page.evaluate(() => document.fonts.check('16px "qiwen-mono-tc"') &&
    [...document.fonts].some((f) => f.family.replace(/"/g, '') === 'qiwen-mono-tc' && f.status === 'loaded')), true,
  '繁體 is not drawn in its own font');
  assert.equal(await g.page.evaluate(() => [...document.fonts].some((f) => f.family.replace(/"/g, '') === 'qiwen-mono' && f.status === 'loaded')), false,
    'the 简体 font was loaded as well');

  // English chosen on the page: kept, and the page loads again in it.
  await Promise.all([g.page.waitForNavigation(), g.page.selectOption('#lang', 'en')]);
  await g.record();
  await g.waitFor(translated('en', '初始存档码:') + '00000');
  await g.page.reload();
  await g.record();
  await g.waitFor(translated('en', '初始存档码:') + '00000');
  assert.equal(await g.page.evaluate(() => localStorage.getItem('qiwen/lang')), 'en');
  assert.deepEqual(g.errors, []);
  await context.close();
});

test('a visit fetches its own language\'s font and never the other\'s, nor caches it for offline play', async () => {
  if (browserName !== 'chromium') return;
  const fonts = ['qiwen-mono.woff2', 'qiwen-mono-tc.woff2'];
  // (the browser's language, the font the page draws in)
  for (const [locale, own] of [['zh-CN', fonts[0]], ['en-US', fonts[0]], ['zh-TW', fonts[1]]]) {
    const other = fonts.find((f) => f !== own);
    const server = await serve(root);
    const context = await browser.newContext({ locale });
    const g = await Game.open(context, server.url);
    await g.page.waitForFunction(() => document.body.dataset.font);
    // The service worker installed: every file it caches is fetched by now.
    await g.page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, { timeout: 30000 });
    const font = await g.page.evaluate(() => document.body.dataset.font);
    const cached = await g.page.evaluate(async () => (await (await caches.open('qiwen-page')).keys()).map((r) => new URL(r.url).pathname));
    server.close();
    await context.close();
    assert.equal(font, 'own', `${locale}: not drawn in its own font`);
    assert.ok(server.asked.includes('/' + own) && !server.asked.includes('/' + other), `${locale}: ${server.asked.join(' ')}`);
    assert.ok(cached.includes('/' + own) && !cached.includes('/' + other), `${locale}: cached ${cached.join(' ')}`);
  }
});

test('the page\'s own texts in its language: the bar, the help, the touch keys, the replay\'s button', async () => {
  if (browserName !== 'chromium') return;
  const cjk = /[\u3400-\u9fff]/;
  // (what, the browser's language, texts of the page, what they must be)
  const cases = [
    ['English', 'en-US', (p) => {
      // Every text of the bar and the touch keys in English but the
      // language list (each language names itself).
      const bar = document.getElementById('bar').cloneNode(true);
      bar.querySelector('#lang').remove();
      return { title: document.title, full: p('fullscreen'), replay: p('save-replay'), bar: bar.textContent + ' ' + [...bar.querySelectorAll('[aria-label]')].map((e) => e.getAttribute('aria-label')).join(' '),
        touch: document.getElementById('touch').textContent + document.getElementById('touch').getAttribute('aria-label') + document.getElementById('type').getAttribute('aria-label') };
    }, (t) => {
      assert.equal(t.title, '新·奇纹迷阵录', 'the banner stays');
      assert.equal(t.full, 'Full screen');
      assert.equal(t.replay, 'Save replay');
      assert.ok(!cjk.test(t.bar), t.bar);
      assert.ok(!cjk.test(t.touch), t.touch);
      assert.match(t.touch, /Bksp.*Enter.*Type/);
    }],
    ['繁體', 'zh-TW', (p) => ({ title: document.title, full: p('fullscreen'), replay: p('save-replay'), help: document.getElementById('help').textContent,
      touch: document.getElementById('touch').getAttribute('aria-label') }), (t) => {
      assert.equal(t.title, '新·奇紋迷陣錄');
      assert.equal(t.full, '全螢幕遊戲');
      assert.equal(t.replay, '儲存回放');
      assert.equal(t.touch, '觸控按鍵');
      assert.ok(t.help.includes('Noto Sans Mono CJK TC') && t.help.includes('請先點"全螢幕遊戲"'), t.help);
      assert.ok(!/[游戏触屏载说]/.test(t.help), 'a 简体 character left: ' + t.help);
    }],
  ];
  for (const [what, locale, read, check] of cases) {
    const context = await browser.newContext({ locale });
    const g = await Game.open(context, bare.url);
    await g.page.waitForSelector('#save-replay');
    const texts = await g.page.evaluate(`(${read.toString()})((id) => document.getElementById(id).textContent)`);
    try {
      check(texts);
    } catch (e) {
      e.message = `${what}: ${e.message}`;
      throw e;
    }
    assert.deepEqual(g.errors, [], what);
    await context.close();
  }
});
