// Replays in the browser (docs/replays.md), inside the Emscripten module
// like pre.js: every game on the page is recorded (`--record`) into the
// module's file system, a button saves the replay of the game so far, and a
// replay file dropped on the page plays back: the page reloads and the game
// starts with `--replay` on it (the file waits in the tab's session storage
// meanwhile, so one drop plays once).
//
// Self-contained: it adds its own button to the page's bar (#bar) when there
// is one, or at the top of the body.

var QIWEN_REPLAY_OUT = '/replay.qwr';
var QIWEN_REPLAY_IN = '/replay-in.qwr';
var QIWEN_REPLAY_KEY = 'qiwen/replay-to-play';
// What a replay can be at most (platform/replay/format.h, kMaxBytes); a bigger file
// is refused before it is read.
var QIWEN_REPLAY_MAX = 4 * 1024 * 1024;

// The arguments are taken when the module starts, before its preRun: the
// choice is made here, the dropped file written into the file system there.
(function () {
  var toPlay = null;
  try {
    toPlay = sessionStorage.getItem(QIWEN_REPLAY_KEY);
    sessionStorage.removeItem(QIWEN_REPLAY_KEY);
  } catch (e) { /* storage off: every game is recorded, none played */ }
  if (toPlay !== null && toPlay.length <= QIWEN_REPLAY_MAX) {
    Module.arguments = ['--replay', QIWEN_REPLAY_IN];
    Module.qiwenReplaying = true;
    Module.preRun = Module.preRun || [];
    Module.preRun.push(function () {
      FS.writeFile(QIWEN_REPLAY_IN, Uint8Array.from(toPlay, function (c) { return c.charCodeAt(0) & 0xff; }));
    });
  } else {
    Module.arguments = ['--record', QIWEN_REPLAY_OUT];
  }
})();

(function () {
  // The page's own texts in its language (web/lang.js).
  var t = window.qiwenLang ? window.qiwenLang.t : function (s) { return s; };

  // The replay so far, as a file the browser downloads.
  function save() {
    var bytes;
    try { bytes = FS.readFile(QIWEN_REPLAY_OUT); } catch (e) { return; }
    var url = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = 'qiwen-' + new Date().toISOString().replace(/[:.]/g, '-') + '.qwr';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
  }

  // A dropped file: kept for the reload that plays it (bytes as they are).
  function play(file) {
    if (file.size > QIWEN_REPLAY_MAX) {
      alert(t('回放文件太大。'));
      return;
    }
    var reader = new FileReader();
    reader.onload = function () {
      var bytes = new Uint8Array(reader.result);
      var text = '';
      for (var i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      try {
        sessionStorage.setItem(QIWEN_REPLAY_KEY, text);
      } catch (e) {
        alert(t('浏览器不允许保存回放。'));
        return;
      }
      Module.qiwenReloading = true;
      location.reload();
    };
    reader.readAsArrayBuffer(file);
  }

  function setUp() {
    var button = document.createElement('button');
    button.type = 'button';
    button.id = 'save-replay';
    Module.qiwenReplayLabel = function () {
      button.textContent = Module.qiwenReplaying ? t('回放中') : t('保存回放');
      button.title = Module.qiwenReplaying ? 'replaying' : 'save the replay of this game';
      button.disabled = !!Module.qiwenReplaying;
    };
    Module.qiwenReplayLabel();
    button.addEventListener('click', save);
    var bar = document.getElementById('bar');
    if (bar) bar.appendChild(button); else document.body.insertBefore(button, document.body.firstChild);
    document.addEventListener('dragover', function (e) { e.preventDefault(); });
    document.addEventListener('drop', function (e) {
      e.preventDefault();
      var files = e.dataTransfer && e.dataTransfer.files;
      if (files && files.length > 0) play(files[0]);
    });
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', setUp); else setUp();
})();
