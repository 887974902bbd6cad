// Replays in the browser edition (docs/replays.md): the page records the
// game, its button saves the replay so far, and that file dropped on the
// page plays back there to its end. QIWEN_WEB_DIR (or the first argument):
// the built folder. Run: node --test tests/web/replay_test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { Game, launch, serve } from './lib.mjs';

const root = path.resolve(process.argv[2] || process.env.QIWEN_WEB_DIR || 'build-web/web');
let browser, site;

before(async () => {
  site = await serve(root);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  site?.close();
});

test('the game so far saved by the button, and played back when dropped on a page in play, unasked', async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  const g = await Game.open(context, site.url);
  await g.toMenu();
  await g.press('Digit9');  // the achievement list
  await g.waitFor('成就列表');
  await g.press('KeyX');
  await g.waitFor('请选择想要游玩的章节:');

  // The page's controls speak Chinese (English only in the title).
  assert.equal(await g.page.textContent('#save-replay'), '保存回放');
  const [download] = await Promise.all([g.page.waitForEvent('download'), g.page.click('#save-replay')]);
  assert.match(download.suggestedFilename(), /^qiwen-.*\.qwr$/);
  const text = fs.readFileSync(await download.path(), 'latin1');
  assert.match(text, /^qiwen-replay 1\nversion v1\.1-pre1\n/);
  assert.match(text, /\n\d+ L =00000\n/);
  assert.match(text, /\n\d+ T \d+\n/);
  assert.match(text, /\n\d+ W\n/);

  // Dropped on the page: it reloads into the playback, which shows the same
  // screens without a key and ends as a replay that is over. (The reload
  // awaited as such: the address stays the same, so waiting for it would
  // let the record below run in the page the reload is leaving.)
  await Promise.all([g.page.waitForNavigation(), g.page.evaluate((body) => {
    const dt = new DataTransfer();
    dt.items.add(new File([Uint8Array.from(body, (c) => c.charCodeAt(0))], 'game.qwr'));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, text)]);
  await g.record();
  // A game was in play, yet the drop asked nothing before the reload.
  assert.equal(g.dialogs || 0, 0, 'the drop asked before leaving the page');
  await g.waitFor('成就列表');
  await g.waitFor('回放结束');
  assert.equal(await g.page.textContent('#save-replay'), '回放中');
  assert.deepEqual(g.errors, []);
  await context.close();
});
