// The page's language: the player's choice on the page, kept in local
// storage, else the browser's languages (navigator.languages) by the game's
// own rule (shell/choose_lang.h, docs/languages.md): the first that is zh or
// en decides; a Hant script or the region TW, HK or MO is 繁體 (a Hans
// script wins over the region), any other zh 简体, en English; none: 简体.
// Read by web/pre.js (the game's QIWEN_LANG) and web/page.js (the font); a
// choice in the bar is kept and the page loaded again in it.
(function () {
  'use strict';
  var STORE = 'qiwen/lang';
  var NAMES = { 'zh-Hans': '简体', 'zh-Hant': '繁體', en: 'English' };

  function ofTag(tag) {
    var t = String(tag).toLowerCase().replace(/_/g, '-').split(/[.@]/)[0].split('-');
    if (t[0] === 'en') return 'en';
    if (t[0] !== 'zh') return null;
    var region = false;
    for (var i = 1; i < t.length; i++) {
      if (t[i] === 'hant') return 'zh-Hant';
      if (t[i] === 'hans') return 'zh-Hans';
      if (t[i] === 'tw' || t[i] === 'hk' || t[i] === 'mo') region = true;
    }
    return region ? 'zh-Hant' : 'zh-Hans';
  }

  function ofBrowser(tags) {
    for (var i = 0; i < tags.length; i++) {
      var l = ofTag(tags[i]);
      if (l) return l;
    }
    return 'zh-Hans';
  }

  var chosen = null;
  try { chosen = localStorage.getItem(STORE); } catch (e) { /* storage off: the browser's */ }
  if (!NAMES[chosen]) chosen = null;
  var tags = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''];
  var lang = chosen || ofBrowser(tags);

  // The page's own texts (the bar, the help, the touch keys, the notes and
  // alerts; the game's are its catalogues'): each 简体 original's 繁體 and
  // English. {1}, {2}... are the values t() is given. 繁體 is OpenCC's
  // s2twp, reviewed: 全螢幕 and 觸控 are Taiwan's words, 列 is a row there,
  // 裡 and 鬆 where s2twp writes 里 and 松, Enter as Taiwan's keyboards
  // say it, the font is the TC one.
  var TEXTS = {
    '新·奇纹迷阵录': ['新·奇紋迷陣錄', '新·奇纹迷阵录'],
    '全屏游戏': ['全螢幕遊戲', 'Full screen'],
    '触屏按键': ['觸控按鍵', 'Touch keys'],
    '用保存的存档码登录': ['用儲存的存檔碼登入', 'Log in with the saved code'],
    '用保存的存档码登录({1})': ['用儲存的存檔碼登入({1})', 'Log in with the saved code ({1})'],
    '复制存档码': ['複製存檔碼', 'Copy the save code'],
    '说明(Ctrl+W 会关闭标签页)': ['說明(Ctrl+W 會關閉標籤頁)', 'Help (Ctrl+W closes the tab)'],
    '点一下游戏画面再按键。关卡里 W、A、S、D 走一格,同时按住的键一起生效;主菜单按 Ctrl+C 结束游戏。选中文字后按 Ctrl+C 是复制。': [
      '點一下遊戲畫面再按鍵。關卡裡 W、A、S、D 走一格,同時按住的鍵一起生效;主選單按 Ctrl+C 結束遊戲。選中文字後按 Ctrl+C 是複製。',
      'Click the game\'s screen, then press the keys. In a level W, A, S, D take one step, and keys held together all act; Ctrl+C on the main menu ends the game. With text selected, Ctrl+C copies it.'],
    '第五、七关的 Ctrl+W(向上开枪)在多数浏览器里会关闭标签页,网页无法阻止:请先点"全屏游戏"。': [
      '第五、七關的 Ctrl+W(向上開槍)在多數瀏覽器裡會關閉標籤頁,網頁無法阻止:請先點"全螢幕遊戲"。',
      'On levels 5 and 7, Ctrl+W (fire upwards) closes the tab in most browsers, and no page can stop it: press "Full screen" first. '],
    '本浏览器不能在全屏时锁定键盘:请用 Chromium 或 Chrome 全屏游玩,或者在这两关改用其他方向开枪。': [
      '本瀏覽器不能在全螢幕時鎖定鍵盤:請用 Chromium 或 Chrome 全螢幕遊玩,或者在這兩關改用其他方向開槍。',
      'This browser cannot keep the keyboard in full screen: play full screen in Chromium or Chrome, or fire the other ways on those two levels.'],
    '本浏览器支持全屏锁定键盘:全屏时 Ctrl+W 等按键交给游戏。': [
      '本瀏覽器支援全螢幕鎖定鍵盤:全螢幕時 Ctrl+W 等按鍵交給遊戲。',
      'This browser keeps the keyboard in full screen: there Ctrl+W and the other keys go to the game.'],
    '登录之后离开页面前浏览器会先询问。': ['登入之後離開頁面前瀏覽器會先詢問。',
      ' After the login the browser asks before you leave the page.'],
    '存档码保存在本浏览器里,刷新后依然在;登录时输入它即可继续。触屏设备上用画面下方的按键:按下即按键,松开即松键,两指同时按住就是同时按两个键;"打字"调出键盘,在输入存档码等提示处打字。': [
      '存檔碼儲存在本瀏覽器裡,重新整理後依然在;登入時輸入它即可繼續。觸控裝置上用畫面下方的按鍵:按下即按鍵,鬆開即鬆鍵,兩指同時按住就是同時按兩個鍵;"打字"調出鍵盤,在輸入存檔碼等提示處打字。',
      'The save code is kept in this browser and is still there after a reload; type it at the login to go on. On a touch screen use the keys below the game: a touch presses a key, lifting the finger lets it go, two fingers hold two keys at once; "Type" brings up the keyboard, for the prompts such as the save code\'s.'],
    '字体:Noto Sans Mono CJK SC(SIL Open Font License,见 qiwen-mono-LICENSE.txt);终端:xterm.js(xterm-LICENSE.txt)。': [
      '字型:Noto Sans Mono CJK TC(SIL Open Font License,見 qiwen-mono-tc-LICENSE.txt);終端:xterm.js(xterm-LICENSE.txt)。',
      'Font: Noto Sans Mono CJK SC (SIL Open Font License, see qiwen-mono-LICENSE.txt); terminal: xterm.js (xterm-LICENSE.txt).'],
    '横过手机,画面更大。': ['橫過手機,畫面更大。', 'Turn the phone sideways for a larger screen.'],
    '正在载入…': ['正在載入…', 'Loading…'],
    '打字': ['打字', 'Type'],
    '退格': ['退格', 'Bksp'],
    '回车': ['Enter', 'Enter'],
    '浏览器里保存的存档码:{1}': ['瀏覽器裡儲存的存檔碼:{1}', 'Save code kept in this browser: {1}'],
    '存档码已复制。': ['存檔碼已複製。', 'Save code copied.'],
    '不能写入剪贴板。': ['不能寫入剪貼簿。', 'Cannot write to the clipboard.'],
    '游戏已结束。刷新页面可以重新开始。': ['遊戲已結束。重新整理頁面可以重新開始。', 'The game is over. Reload the page to play again.'],
    '游戏载入失败,请刷新页面。': ['遊戲載入失敗,請重新整理頁面。', 'The game did not load: please reload the page.'],
    '回放文件太大。': ['回放檔案太大。', 'The replay file is too large.'],
    '浏览器不允许保存回放。': ['瀏覽器不允許儲存回放。', 'The browser does not let the page keep the replay.'],
    '回放中': ['回放中', 'Replaying'],
    '保存回放': ['儲存回放', 'Save replay'],
    // F2's answer: the player's row and cell, then the glyphs around (the
    // pictures as the screen shows them; 空 where there is none).
    '我在第{1}行第{2}格;上{3},下{4},左{5},右{6}。': ['我在第{1}列第{2}格;上{3},下{4},左{5},右{6}。',
      '我 (you): row {1}, cell {2}; above {3}, below {4}, left {5}, right {6}.'],
    '空': ['空', 'empty'],
    '画面上没有"我"。': ['畫面上沒有"我"。', 'No "我" (you) on the screen.'],
  };
  var column = lang === 'zh-Hant' ? 0 : lang === 'en' ? 1 : -1;
  // An original's text in the page's language (itself in 简体 and where the
  // table lacks it), its {1}... filled in one pass.
  function t(original) {
    var values = arguments;
    var text = column >= 0 && TEXTS[original] ? TEXTS[original][column] : original;
    return text.replace(/\{([1-9])\}/g, function (mark, n) { return n < values.length ? String(values[n]) : mark; });
  }
  // The page's own font for its language (web/page.js draws in it): 繁體's
  // subset, or the 简体 one that holds the English notices too.
  var font = lang === 'zh-Hant' ? 'qiwen-mono-tc.woff2' : 'qiwen-mono.woff2';
  window.qiwenLang = { lang: lang, chosen: chosen, ofBrowser: ofBrowser, t: t, texts: TEXTS, font: font };
  document.documentElement.lang = lang === 'en' ? 'en' : lang === 'zh-Hant' ? 'zh-Hant' : 'zh-CN';

  // That font fetched at once, beside the game, where the build has the
  // page's own fonts (their faces are declared above this script); the
  // other language's never. Loaded through its face, not by a preload
  // written from here: Chromium drew the first size from such a preload,
  // but after a resize fetched the font again and measured the new size in
  // a fallback meanwhile, rows too tall (tests/web/device_test.mjs).
  var family = lang === 'zh-Hant' ? 'qiwen-mono-tc' : 'qiwen-mono';
  if (document.fonts && document.fonts.load) {
    var declared = false;
    document.fonts.forEach(function (f) { if (f.family.replace(/["']/g, '') === family) declared = true; });
    if (declared) document.fonts.load('16px "' + family + '"').catch(function () { /* web/page.js says so */ });
  }

  // The page's written texts and labels in its language: a text node or an
  // aria-label that is an original whole (blanks around it kept).
  function translatePage() {
    if (column < 0) return;
    document.title = t(document.title);
    var walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (var node = walk.nextNode(); node; node = walk.nextNode()) {
      var m = /^(\s*)([\s\S]*?)(\s*)$/.exec(node.nodeValue);
      if (m[2] && TEXTS[m[2]]) node.nodeValue = m[1] + t(m[2]) + m[3];
    }
    var labelled = document.querySelectorAll('[aria-label]');
    for (var i = 0; i < labelled.length; i++) labelled[i].setAttribute('aria-label', t(labelled[i].getAttribute('aria-label')));
  }

  // The choice, at the start of the bar: "自动" follows the browser.
  document.addEventListener('DOMContentLoaded', function () {
    translatePage();
    var bar = document.getElementById('bar');
    if (!bar) return;
    var select = document.createElement('select');
    select.id = 'lang';
    select.setAttribute('aria-label', '语言 / 語言 / Language');
    var auto = document.createElement('option');
    auto.value = '';
    auto.textContent = '自动 / Auto (' + NAMES[ofBrowser(tags)] + ')';
    select.appendChild(auto);
    Object.keys(NAMES).forEach(function (k) {
      var o = document.createElement('option');
      o.value = k;
      o.textContent = NAMES[k];
      select.appendChild(o);
    });
    select.value = chosen || '';
    select.addEventListener('change', function () {
      try {
        if (select.value) localStorage.setItem(STORE, select.value);
        else localStorage.removeItem(STORE);
      } catch (e) { /* storage off: this load only */ }
      location.reload();
    });
    bar.insertBefore(select, bar.firstChild);
  });
})();
