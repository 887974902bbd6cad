// The page around the game: the xterm.js terminal that shows it, the
// keyboard, full screen, and what the page says before and after a game.
// The game itself talks to this page through web/pre.js.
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

  var term = new Terminal({
    rows: 40,
    cols: 100,
    theme: theme,
    fontFamily: '"WenQuanYi Micro Hei Mono", "Microsoft YaHei Mono", "Sarasa Mono SC", "Noto Sans Mono CJK SC", monospace',
    fontSize: 16,
    cursorBlink: false,
    disableStdin: true,           // the keys come from the listeners below
    screenReaderMode: true,       // the screen as DOM rows for assistive technology
    scrollback: 0,
  });
  term.open(document.getElementById('screen'));
  window.qiwenTerm = term;  // for the page's tests and the console

  var running = true;
  var typing = false;  // the game reads a typed line
  var status = document.getElementById('status');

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

  // Keys whose browser meaning stays: the function keys (reload, full
  // screen, developer tools) and the system's own (Meta).
  function browsersOwn(e) {
    return /^F[0-9]+$/.test(e.code) || e.metaKey || (typing && e.ctrlKey && e.code === 'KeyV');
  }

  // (Keys before the game has loaded go nowhere.)
  function push(kind, e, text) {
    if (!Module.qiwen) return;
    Module.qiwen.push({ kind: kind, vk: vkOf(e.code), ctrl: e.ctrlKey, repeat: e.repeat, at: e.timeStamp, text: text });
  }

  window.addEventListener('keydown', function (e) {
    if (!running || browsersOwn(e)) return;
    // Ctrl+S, Ctrl+D, Ctrl+A, Ctrl+Z, Ctrl+E... are the game's keys here.
    e.preventDefault();
    e.stopPropagation();
    var text = !e.ctrlKey && !e.altKey && [...e.key].length === 1 ? e.key : '';
    push(1, e, text);
  }, true);
  window.addEventListener('keyup', function (e) {
    if (!running) return;
    if (!browsersOwn(e)) e.preventDefault();
    push(2, e, '');
  }, true);
  // Keys held while the page loses the keyboard would never come up.
  function lost() { if (running && Module.qiwen) Module.qiwen.push({ kind: 3, vk: 0, at: performance.now() }); }
  window.addEventListener('blur', lost);
  document.addEventListener('visibilitychange', function () { if (document.hidden) lost(); });
  document.addEventListener('paste', function (e) {
    if (!running || !typing || !Module.qiwen) return;
    e.preventDefault();
    var text = (e.clipboardData && e.clipboardData.getData('text')) || '';
    Module.qiwen.push({ kind: 4, vk: 0, at: performance.now(), text: text });
  });

  // Ctrl+W (the gun's upward shot) closes the tab and no page can stop it,
  // except in full screen with the keyboard locked (Chromium).
  document.getElementById('fullscreen').addEventListener('click', function () {
    var el = document.documentElement;
    if (!el.requestFullscreen) return;
    el.requestFullscreen().then(function () {
      if (navigator.keyboard && navigator.keyboard.lock) return navigator.keyboard.lock();
    }).catch(function () { /* refused: the note under the game says what to do */ }).then(function () { term.focus(); });
  });
  if (navigator.keyboard && navigator.keyboard.lock)
    document.getElementById('lock-note').textContent = '本浏览器支持全屏锁定键盘:全屏时 Ctrl+W 等按键交给游戏。';
  window.addEventListener('beforeunload', function (e) {
    if (!running) return;
    e.preventDefault();
    e.returnValue = '';
  });

  function showSaved(code) {
    document.getElementById('saved').textContent = code ? '浏览器里保存的存档码:' + code : '';
  }
  try { showSaved(localStorage.getItem('qiwen/userdata.txt')); } catch (e) { /* no storage */ }

  window.Module = {
    page: {
      show: function (bytes) { term.write(bytes); },
      lineMode: function (on) { typing = on; },
      open: function (url) { window.open(url, '_blank', 'noopener'); },
      saved: showSaved,
      end: function (farewell, exitStatus) {
        running = false;
        typing = false;
        if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
        if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(function () {});
        // The game's screen goes; the farewell stays, as on the shell's screen.
        term.write('\x1b[0m\x1b[?25h\x1b[2J\x1b[H' + farewell.replace(/\n/g, '\r\n'));
        status.textContent = '游戏已结束。刷新页面可以重新开始。';
        document.body.dataset.state = 'ended';
        document.body.dataset.status = String(exitStatus);
      },
    },
    print: function (s) { console.log(s); },
    printErr: function (s) { console.error(s); },
    onRuntimeInitialized: function () {
      status.textContent = '';
      document.body.dataset.state = 'playing';
      term.focus();
    },
  };
})();
