// The page around the game: the xterm.js terminal that shows it, sized to
// the window; the keyboard, the touch keys and the soft keyboard; full
// screen; what screen readers hear; the save code's buttons; and what the
// page says before and after a game. The game itself talks to this page
// through web/pre.js.
(function () {
  'use strict';

  // The Windows console's sixteen colours (its default scheme, Campbell),
  // so that every text shows in the colour the game gives it.
  var theme = {
    background: '#0c0c0c', foreground: '#cccccc', cursor: '#cccccc',
    black: '#0c0c0c', blue: '#0037da', green: '#13a10e', cyan: '#3a96dd',
    red: '#c50f1f', magenta: '#881798', yellow: '#c19c00', white: '#cccccc',
    brightBlack: '#767676', brightBlue: '#3b78ff', brightGreen: '#16c60c', brightCyan: '#61d6d6',
    brightRed: '#e74856', brightMagenta: '#b4009e', brightYellow: '#f9f1a5', brightWhite: '#f2f2f2',
  };

  // The terminal's size in cells (kRows, kCols in platform/web/console_web.cpp).
  var ROWS = 40, COLS = 100;
  // The page's own font (web/font_subset.py): Latin half the CJK width, one
  // em high, so a cell is 1:2 and walls touch; the system's where missing.
  // 繁體 has a subset of its own, cut from Noto Sans Mono CJK TC (web/lang.js
  // chose the language).
  var OWN = window.qiwenLang && window.qiwenLang.lang === 'zh-Hant' ? 'qiwen-mono-tc' : 'qiwen-mono';
  var FONT = OWN === 'qiwen-mono-tc'
    ? '"qiwen-mono-tc", "Noto Sans Mono CJK TC", "Noto Sans Mono CJK SC", monospace'
    : '"qiwen-mono", "Noto Sans Mono CJK SC", "WenQuanYi Micro Hei Mono", "Sarasa Mono SC", monospace';
  var SAVE_KEY = 'qiwen/userdata.txt';

  var term = new Terminal({
    rows: ROWS,
    cols: COLS,
    theme: theme,
    fontFamily: FONT,
    fontSize: 16,
    lineHeight: 1,
    letterSpacing: 0,
    cursorBlink: false,
    disableStdin: true,           // the keys come from the listeners below
    screenReaderMode: true,       // the screen as DOM rows for assistive technology
    scrollback: 0,
  });
  var screenBox = document.getElementById('screen');
  // (Opened once the page's font is in, below: the first rows it lays out
  // are in their font and size. What the game shows before waits in its
  // buffer.)
  window.qiwenTerm = term;  // for the page's tests and the console

  var running = true;
  var typing = false;     // the game reads a typed line
  var loggedIn = false;   // the login's line has been read: leaving now loses the game
  var status = document.getElementById('status');
  var $ = function (id) { return document.getElementById(id); };
  // The page's own texts in its language (web/lang.js).
  var t = window.qiwenLang ? window.qiwenLang.t : function (s) { return s; };

  // --- the size: the largest whole device-pixel cell whose 100 x 40 fit ---
  // Measured by the terminal itself (its cell in device pixels, as xterm.js
  // lays out its rows), so every engine and every device pixel ratio gets
  // what it draws. With the page's font a cell is 1:2, its width a whole
  // number of device pixels (the walls touch, and a zoom that adds device
  // pixels never takes a size away); a system font in its place only has
  // to fit.
  // (xterm.js's own services, read as its fit addon reads them: the
  // version is pinned in package.json.)
  var core = term._core, opened = false;
  function dims() { return core._renderService.dimensions; }
  // (Within what a size in 64ths of a pixel leaves, up to 3/128 of a
  // device pixel at a ratio of 3, and a 60th of a CSS pixel more: Firefox
  // lays advances out in 60ths, 9.6333 px for the 9.59375 asked.)
  function whole(x) { return Math.abs(x - Math.round(x)) < 0.03 + (window.devicePixelRatio || 1) / 60; }
  // Whether the terminal's cell at its size now fits the box (w x h CSS
  // pixels) and, with the page's font, is whole device pixels wide and
  // twice that high (to a device pixel: engines round the font's ascent
  // and descent to whole CSS pixels, and the terminal the row up to whole
  // device pixels).
  function good(w, h, halfEm) {
    var d = dims(), c = d.device.cell;
    return d.css.canvas.width <= w && d.css.canvas.height <= h &&
      (!halfEm || (whole(c.width) && Math.abs(c.height - 2 * Math.round(c.width)) <= 1));
  }
  function fit() {
    var w = screenBox.clientWidth, h = screenBox.clientHeight;
    if (!w || !h || !opened) return;
    var dpr = window.devicePixelRatio || 1;
    // The character's width and height per CSS pixel of font size, as the
    // terminal measures them (a canvas's text metrics) but at 100 px: at the
    // terminal's own size they come rounded (Firefox to 60ths of a pixel and
    // the height to whole pixels, WebKit to whole pixels), and a size
    // worked out from them misses the cell by more than the terminal's
    // own check below lets through.
    var per = perPx();
    if (!per) return;
    var perW = per[0], perH = per[1];
    var halfEm = Math.abs(perH - 2 * perW) < 0.02 * perH;
    // The largest whole device-pixel cell width whose 100 x 40 fit (its
    // height as the terminal rounds it: up to whole device pixels), at a
    // font size of whole 64ths of a pixel (what engines lay text out in:
    // Chromium's 15.998 px is 15.984) just under it.
    // (The metrics are measured: a hair off their exact value.)
    var sizeFor = function (cw) { return Math.floor(cw / (perW * dpr) * 64 + 0.01) / 64; };
    var cw = Math.floor(Math.min(w * dpr / COLS, h * dpr / ROWS * perW / perH)) + 1;
    var px = term.options.fontSize;
    for (; cw >= 2; --cw) {
      px = sizeFor(cw);
      if (Math.round(px * perW * COLS) <= w && Math.round(Math.ceil(perH * px * dpr - 1e-3) * ROWS / dpr) <= h) break;
    }
    // Then as the terminal lays it out: one size down while it does not fit.
    for (var tries = 0; tries < 4; ++tries) {
      if (term.options.fontSize !== px) term.options.fontSize = px;
      if (good(w, h, halfEm) || cw <= 2) break;
      px = sizeFor(--cw);
    }
    var cell = dims().device.cell;
    document.body.dataset.fontSize = String(term.options.fontSize);
    document.body.dataset.cell = Math.round(cell.width) + 'x' + Math.round(cell.height);
  }
  new ResizeObserver(function () { fit(); }).observe(screenBox);
  window.addEventListener('orientationchange', fit);
  // A zoom or another screen changes the device pixel ratio, maybe not the
  // box: measured again once the terminal has taken the new ratio.
  (function watchRatio() {
    if (!window.matchMedia) return;
    var q = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    q.addEventListener('change', function once() {
      q.removeEventListener('change', once);
      setTimeout(fit, 0);
      watchRatio();
    });
  })();
  // The page's font in (or not to be had), and the game's first frame.
  var fontIn = false, shown = false;
  function settled(own) {
    document.body.dataset.font = own ? 'own' : 'system';
    fontIn = true;
    if (shown) openNow();
  }
  // Opened once the font is in and the game has shown its first frame: the
  // terminal lays out its rows once, with what they show.
  function openNow() {
    if (opened) return;
    // Opened at the size the terminal will measure (its own way: a run of
    // W on a canvas), so that the fit after it has nothing to change.
    var px = firstSize();
    if (px) term.options.fontSize = px;
    term.open(screenBox);
    opened = true;
    silence();
    fit();
    if (document.body.dataset.state === 'playing') term.focus();
  }
  function focus() { if (opened) term.focus(); }
  // [width, height] of the terminal's character per CSS pixel of font
  // size, measured at 100 px; null where the canvas cannot tell.
  function perPx() {
    var c = document.createElement('canvas').getContext('2d');
    if (!c) return null;
    c.font = '100px ' + FONT;
    var m = c.measureText('W'), perW = m.width / 100, perH = (m.fontBoundingBoxAscent + m.fontBoundingBoxDescent) / 100;
    return perW && perH ? [perW, perH] : null;
  }
  function firstSize() {
    var w = screenBox.clientWidth, h = screenBox.clientHeight, dpr = window.devicePixelRatio || 1;
    var per = perPx();
    if (!w || !h || !per) return 0;
    var perW = per[0], perH = per[1];
    var cw = Math.floor(Math.min(w * dpr / COLS, h * dpr / ROWS * perW / perH));
    return cw >= 2 ? Math.floor(cw / (perW * dpr) * 64 + 0.01) / 64 : 0;
  }
  if (document.fonts && document.fonts.load) {
    document.fonts.load('16px "' + OWN + '"').then(function () {
      settled(document.fonts.check('16px "' + OWN + '"'));
    }, function () { settled(false); });
  } else {
    settled(false);
  }

  // --- what screen readers hear ------------------------------------------
  // xterm.js's own live region fills up once the keys stop reaching it (the
  // page takes them all), so it is silenced and the page says what changed
  // on the screen itself, once the drawing has settled: every row that is
  // new or changed, a row that grew only by what it gained (but whole when
  // that is a mark in brackets). Not said: a
  // row that changed only in single glyphs (the player's and the monsters'
  // moves in a maze), nor the echo of what is being typed at a prompt.
  function silence() {
    var live = term.element.parentElement.querySelector('.live-region') || document.querySelector('.xterm .live-region');
    if (live) { live.setAttribute('aria-live', 'off'); live.setAttribute('aria-hidden', 'true'); }
  }
  var announcer = $('announce'), heard = [], announceTimer = null;
  // The screen as rows of cells (a wide character in its first cell, ''
  // in its second), so that rows compare column by column.
  function cellsNow() {
    var b = term.buffer.active, rows = [];
    for (var i = 0; i < term.rows; ++i) {
      var line = b.getLine(b.viewportY + i), cells = [];
      for (var x = 0; x < term.cols; ++x) {
        var c = line.getCell(x);
        cells.push(!c ? ' ' : c.getWidth() === 0 ? '' : c.getChars() || ' ');
      }
      rows.push(cells);
    }
    return rows;
  }
  function text(cells) { return cells.join('').replace(/\s+$/, ''); }
  // What of a row is worth saying now that it is `now` and was `was`.
  function news(was, now, typingHere) {
    var t = text(now).trim(), before = was ? text(was).trim() : '';
    if (!t || t === before) return '';
    if (!before) return t;
    // Changed in runs of at most two wide glyphs (four cells) each: a move
    // (the cell left and the cell entered). The second cell of a wide
    // character in both goes with its first.
    var run = 0, longest = 0;
    for (var x = 0; x < now.length; ++x) {
      if (now[x] === '' && was[x] === '') run = run ? run + 1 : 0;
      else run = now[x] === was[x] ? 0 : run + 1;
      longest = Math.max(longest, run);
    }
    if (longest <= 4) return '';
    var grew = t.startsWith(before), shrank = before.startsWith(t);
    if (typingHere && (grew || shrank)) return '';
    if (!grew) return t;
    // A mark in brackets that a row gained ("(已选择)") qualifies the row:
    // said with it, or it would seem to name the row said after it.
    var gained = t.slice(before.length).trim();
    return /^[(（]/.test(gained) ? t : gained;
  }
  var firstScreen = true;
  function announce() {
    announceTimer = null;
    if (firstScreen) { firstScreen = false; keepOffline(); }
    var rows = cellsNow(), said = [];
    var cursor = term.buffer.active.cursorY;
    for (var i = 0; i < rows.length; ++i) {
      var n = news(heard[i], rows[i], typing && i === cursor);
      if (n) said.push(n);
    }
    heard = rows;
    if (said.length) say(said.join('\n'));
  }
  // Each announcement a line added to the live region (an addition is
  // read, what was there stays until it has been: a screen drawn in two
  // goes is heard whole); the oldest go past a dozen.
  function say(text) {
    var line = document.createElement('div');
    line.textContent = text;
    announcer.appendChild(line);
    while (announcer.childNodes.length > 12) announcer.removeChild(announcer.firstChild);
  }
  function drawn() {
    if (announceTimer !== null) clearTimeout(announceTimer);
    announceTimer = setTimeout(announce, 150);
  }
  // The player's cell and what is around it, said on asking (F2: the
  // page's key, never the game's).
  function whereAmI() {
    var rows = cellsNow();
    for (var r = 0; r < rows.length; ++r) {
      var x = rows[r].indexOf('我');
      if (x < 0) continue;
      var at = function (dr, dx) { var row = rows[r + dr]; var c = row && row[x + dx]; return c && c.trim() ? c : t('空'); };
      return t('我在第{1}行第{2}格;上{3},下{4},左{5},右{6}。', r - 1, x / 2 + 1, at(-1, 0), at(1, 0), at(0, -2), at(0, 2));
    }
    return t('画面上没有"我"。');
  }

  // --- keys -----------------------------------------------------------------
  // Virtual-key codes (platform/keys.h) of the keys the game knows.
  function vkOf(code) {
    var m;
    if ((m = /^Key([A-Z])$/.exec(code))) return m[1].charCodeAt(0);
    if ((m = /^Digit([0-9])$/.exec(code))) return m[1].charCodeAt(0);
    if ((m = /^Numpad([0-9])$/.exec(code))) return 0x60 + Number(m[1]);
    switch (code) {
      case 'Backspace': return 0x08;
      case 'Tab': return 0x09;
      case 'Enter': case 'NumpadEnter': return 0x0D;
      case 'ShiftLeft': case 'ShiftRight': return 0x10;
      case 'ControlLeft': case 'ControlRight': return 0x11;
      case 'AltLeft': case 'AltRight': return 0x12;
      case 'Escape': return 0x1B;
      case 'Space': return 0x20;
      case 'End': return 0x23;
      case 'Home': return 0x24;
      case 'ArrowLeft': return 0x25;
      case 'ArrowUp': return 0x26;
      case 'ArrowRight': return 0x27;
      case 'ArrowDown': return 0x28;
      case 'Delete': return 0x2E;
      default: return 0;
    }
  }

  // What is selected on the screen (xterm.js's selection, or the page's).
  function selected() {
    var s = term.hasSelection() ? term.getSelection() : String(window.getSelection ? window.getSelection() : '');
    return s.trim() ? s : '';
  }
  function copy(text) {
    if (navigator.clipboard && navigator.clipboard.writeText) return navigator.clipboard.writeText(text);
    var t = document.createElement('textarea');
    t.value = text;
    document.body.appendChild(t);
    t.select();
    try { document.execCommand('copy'); } finally { t.remove(); }
    return Promise.resolve();
  }

  // Keys whose browser meaning stays: the function keys (reload, full
  // screen, developer tools), the system's own (Meta), the zoom keys
  // (Ctrl with =, -, 0: the game has no use for them), Ctrl+V at a prompt.
  function browsersOwn(e) {
    return /^F[0-9]+$/.test(e.code) || e.metaKey ||
      (e.ctrlKey && /^(Equal|Minus|Digit0|NumpadAdd|NumpadSubtract|Numpad0)$/.test(e.code)) ||
      (typing && e.ctrlKey && e.code === 'KeyV');
  }
  // A soft keyboard's key that composes text: its text comes as an input event.
  function composing(e) { return e.isComposing || e.keyCode === 229 || e.key === 'Process' || e.key === 'Unidentified'; }

  // (Keys before the game has loaded go nowhere.) pre.js stamps each event
  // with the game's clock.
  function send(kind, code, ctrl, repeat, text) {
    if (!Module.qiwen) return;
    Module.qiwen.push({ kind: kind, vk: vkOf(code), ctrl: !!ctrl, repeat: !!repeat, text: text || '' });
  }
  function sendText(text) { if (Module.qiwen) Module.qiwen.push({ kind: 4, vk: 0, text: text }); }
  function tap(code) { send(1, code, false, false, ''); send(2, code, false, false, ''); }

  var copying = {};  // a Ctrl+C that copied: its keyup is not the game's either
  window.addEventListener('keydown', function (e) {
    if (running && e.code === 'F2' && !e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      say(whereAmI());
      return;
    }
    if (!running || browsersOwn(e) || composing(e)) return;
    if (e.ctrlKey && e.code === 'KeyC') {
      var s = selected();
      if (s) {  // a copy, not the end of the game
        copying[e.code] = true;
        e.preventDefault();
        e.stopPropagation();
        copy(s).catch(function () {});
        return;
      }
    }
    // Ctrl+S, Ctrl+D, Ctrl+A, Ctrl+Z, Ctrl+E... are the game's keys here.
    e.preventDefault();
    e.stopPropagation();
    var text = !e.ctrlKey && !e.altKey && [...e.key].length === 1 ? e.key : '';
    send(1, e.code, e.ctrlKey || touchCtrl > 0, e.repeat, text);
  }, true);
  window.addEventListener('keyup', function (e) {
    if (!running || composing(e)) return;
    if (copying[e.code]) { delete copying[e.code]; return; }
    if (!browsersOwn(e)) e.preventDefault();
    send(2, e.code, e.ctrlKey, false, '');
  }, true);
  // Keys held while the page loses the keyboard would never come up.
  function lost() {
    if (running && Module.qiwen) Module.qiwen.push({ kind: 3, vk: 0 });
    releaseTouches();
  }
  window.addEventListener('blur', lost);
  document.addEventListener('visibilitychange', function () { if (document.hidden) lost(); });
  document.addEventListener('paste', function (e) {
    if (!running || !typing) return;
    e.preventDefault();
    sendText((e.clipboardData && e.clipboardData.getData('text')) || '');
  });

  // --- the soft keyboard (phones): its text through the hidden input -------
  var typeBox = $('type');
  typeBox.addEventListener('input', function (e) {
    var data = e.data || typeBox.value;
    typeBox.value = '';
    if (!running) return;
    if (e.inputType === 'deleteContentBackward') return tap('Backspace');
    if (e.inputType === 'insertLineBreak') return tap('Enter');
    if (!data) return;
    if (typing) return sendText(data.replace(/[\r\n]/g, ''));
    // Outside a prompt a typed letter or digit is its key.
    for (var ch of data.toUpperCase()) if (/[A-Z0-9]/.test(ch)) tap((/[0-9]/.test(ch) ? 'Digit' : 'Key') + ch);
  });

  // --- touch keys: a press is the key down, the lift its key up -------------
  var LAYOUT = [
    ['Digit1', 'Digit2', 'Digit3', 'Digit4', 'Digit5', 'Digit6', 'Digit7', 'Digit8', 'Digit9', 'Digit0'],
    ['KeyQ', 'KeyW', 'KeyE', 'KeyR', 'KeyT', 'KeyY', 'KeyU', 'KeyI', 'KeyO', 'KeyP'],
    ['KeyA', 'KeyS', 'KeyD', 'KeyF', 'KeyG', 'KeyH', 'KeyJ', 'KeyK', 'KeyL', 'Backspace'],
    ['ControlLeft', 'KeyZ', 'KeyX', 'KeyC', 'KeyV', 'KeyB', 'KeyN', 'KeyM', 'Enter'],
  ];
  var PAD = [['ControlRight', 'KeyW', 'Type'], ['KeyA', 'KeyS', 'KeyD']];
  var LABEL = { ControlLeft: 'Ctrl', ControlRight: 'Ctrl', Backspace: t('退格'), Enter: t('回车'), Type: t('打字') };
  var panel = $('touch');
  function addRows(rows, cls) {
    var group = document.createElement('div');
    group.className = cls;
    rows.forEach(function (row) {
      var r = document.createElement('div');
      r.className = 'row';
      row.forEach(function (code) {
        var b = document.createElement('button');
        b.type = 'button';
        b.dataset.code = code;
        b.textContent = LABEL[code] || code.replace(/^(Key|Digit)/, '');
        r.appendChild(b);
      });
      group.appendChild(r);
    });
    panel.appendChild(group);
  }
  addRows(PAD, 'pad');
  addRows(LAYOUT, 'keys');

  var touchCtrl = 0;         // Ctrl keys held on the panel
  var touching = new Map();  // touch identifier -> its button
  // A key held on the panel repeats as a held keyboard key does (Windows'
  // defaults: the first repeat after 500 ms, then about 30 a second): the
  // last key pressed repeats, Ctrl does not, a lift ends it.
  var REPEAT_DELAY_MS = 500, REPEAT_EVERY_MS = 33;
  var repeating = null;      // {button, timer}
  function stopRepeat(b) {
    if (!repeating || (b && repeating.button !== b)) return;
    clearTimeout(repeating.timer);
    repeating = null;
  }
  function keyDown(b) {
    var code = b.dataset.code;
    if (code === 'Type') return;
    b.classList.add('down');
    if (/^Control/.test(code)) ++touchCtrl;
    press(b, false);
    stopRepeat();
    if (/^Control/.test(code)) return;
    var r = repeating = { button: b, timer: 0 };
    var again = function (ms) {
      r.timer = setTimeout(function () {
        if (repeating !== r || !running) return;
        press(b, true);
        again(REPEAT_EVERY_MS);
      }, ms);
    };
    again(REPEAT_DELAY_MS);
  }
  // Its keydown (or repeat), with the character it types at a prompt (none
  // with Ctrl).
  function press(b, repeat) {
    var code = b.dataset.code;
    var m = /^(?:Key|Digit)(.)$/.exec(code);
    send(1, code, touchCtrl > 0, repeat, m && !touchCtrl ? m[1].toLowerCase() : '');
  }
  function keyUp(b) {
    var code = b.dataset.code;
    if (code === 'Type') { typeBox.focus(); return; }
    stopRepeat(b);
    b.classList.remove('down');
    if (/^Control/.test(code)) touchCtrl = Math.max(0, touchCtrl - 1);
    send(2, code, touchCtrl > 0, false, '');
  }
  function releaseTouches() {
    stopRepeat();
    touching.forEach(function (b) { b.classList.remove('down'); });
    touching.clear();
    touchCtrl = 0;
  }
  panel.addEventListener('touchstart', function (e) {
    e.preventDefault();  // no mouse events after it, no double-tap zoom
    if (!running) return;
    for (var t of e.changedTouches) {
      var b = t.target.closest && t.target.closest('button[data-code]');
      if (!b || touching.has(t.identifier)) continue;
      touching.set(t.identifier, b);
      keyDown(b);
    }
  }, { passive: false });
  function touchEnd(e) {
    e.preventDefault();
    for (var t of e.changedTouches) {
      var b = touching.get(t.identifier);
      if (!b) continue;
      touching.delete(t.identifier);
      if (running) keyUp(b);
    }
  }
  panel.addEventListener('touchend', touchEnd, { passive: false });
  panel.addEventListener('touchcancel', touchEnd, { passive: false });
  // A mouse on the panel (one key at a time).
  var mouseKey = null;
  panel.addEventListener('mousedown', function (e) {
    var b = e.target.closest('button[data-code]');
    if (!b || !running) return;
    e.preventDefault();
    mouseKey = b;
    keyDown(b);
  });
  window.addEventListener('mouseup', function () {
    if (!mouseKey) return;
    var b = mouseKey;
    mouseKey = null;
    if (running) keyUp(b);
  });

  function showTouch(on) {
    document.body.classList.toggle('touch', on);
    $('touch-toggle').setAttribute('aria-pressed', String(on));
  }
  $('touch-toggle').addEventListener('click', function () { showTouch(!document.body.classList.contains('touch')); });
  showTouch(navigator.maxTouchPoints > 0 || (window.matchMedia && matchMedia('(pointer: coarse)').matches));

  // --- full screen ----------------------------------------------------------
  // Ctrl+W (the gun's upward shot) closes the tab and no page can stop it,
  // except in full screen with the keyboard locked (Chromium).
  $('fullscreen').addEventListener('click', function () {
    var el = document.documentElement;
    if (!el.requestFullscreen) return;
    el.requestFullscreen().then(function () {
      if (navigator.keyboard && navigator.keyboard.lock) return navigator.keyboard.lock();
    }).catch(function () { /* refused: the note says what to do */ }).then(focus);
  });
  if (navigator.keyboard && navigator.keyboard.lock)
    $('lock-note').textContent = t('本浏览器支持全屏锁定键盘:全屏时 Ctrl+W 等按键交给游戏。');
  // Leaving asks first only when it would lose a game: after the login,
  // until the game ends (at the bare login there is nothing to lose).
  window.addEventListener('beforeunload', function (e) {
    // (A dropped replay reloads the page to play it: asked for, nothing lost.)
    if (!running || !loggedIn || Module.qiwenReloading) return;
    e.preventDefault();
    e.returnValue = '';
  });

  // --- the save code kept in the browser -------------------------------------
  var savedCode = null;
  function offer() {
    $('use-saved').hidden = !(savedCode && typing && !loggedIn && running);
    $('copy').hidden = !savedCode;
  }
  function showSaved(code) {
    savedCode = code || null;
    $('saved').textContent = code ? t('浏览器里保存的存档码:{1}', code) : '';
    $('use-saved').textContent = code ? t('用保存的存档码登录({1})', code) : '';
    offer();
  }
  try { showSaved(localStorage.getItem(SAVE_KEY)); } catch (e) { /* no storage */ }
  $('copy').addEventListener('click', function () {
    if (!savedCode) return;
    copy(savedCode).then(function () { status.textContent = t('存档码已复制。'); }, function () { status.textContent = t('不能写入剪贴板。'); });
  });
  $('use-saved').addEventListener('click', function () {
    if (!savedCode || !typing || loggedIn) return;
    sendText(savedCode);
    tap('Enter');
    focus();
  });

  window.Module = {
    page: {
      show: function (bytes) {
        term.write(bytes, drawn);
        shown = true;
        if (fontIn) openNow();
      },
      lineMode: function (on) {
        if (typing && !on) loggedIn = true;  // the first line read is the login's
        typing = on;
        offer();
      },
      open: function (url) { window.open(url, '_blank', 'noopener'); },
      saved: showSaved,
      end: function (farewell, exitStatus) {
        running = false;
        typing = false;
        releaseTouches();
        offer();
        if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
        if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(function () {});
        // The game's screen goes; the farewell stays, as on the shell's screen.
        term.write('\x1b[0m\x1b[?25h\x1b[2J\x1b[H' + farewell.replace(/\n/g, '\r\n'), drawn);
        status.textContent = t('游戏已结束。刷新页面可以重新开始。');
        document.body.dataset.state = 'ended';
        document.body.dataset.status = String(exitStatus);
      },
    },
    // The WebAssembly the page began to compile in its head (qiwen.html).
    instantiateWasm: function (imports, done) {
      window.qiwenWasm.then(function (m) {
        return WebAssembly.instantiate(m, imports).then(function (instance) { done(instance, m); });
      }).catch(function (e) {
        console.error('qiwen.wasm: ' + e);
        status.textContent = t('游戏载入失败,请刷新页面。');
      });
      return {};
    },
    print: function (s) { console.log(s); },
    printErr: function (s) { console.error(s); },
    onRuntimeInitialized: function () {
      status.textContent = '';
      document.body.dataset.state = 'playing';
      focus();
    },
  };

  // Offline: the service worker keeps the page's files (web/sw.js), of the
  // fonts the one this page draws in. It fetches all of them again: not
  // before the first screen is drawn.
  function keepOffline() {
    var font = window.qiwenLang ? window.qiwenLang.font : 'qiwen-mono.woff2';
    if ('serviceWorker' in navigator && window.isSecureContext)
      navigator.serviceWorker.register('sw.js?font=' + encodeURIComponent(font)).catch(function () { /* no offline play */ });
  }
})();
