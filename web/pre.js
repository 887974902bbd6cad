// The glue between the game (platform/web/console_web.cpp) and the page
// (web/page.js), inside the Emscripten module so that it reaches the
// module's file system, environment and memory.
//
// The page pushes keyboard events here with their times; the game takes
// them when it waits, tests a key or reads a line (Module.qiwen.next), and
// awaits Module.qiwen.wait when there is none. The page provides
// Module.page: show(bytes), lineMode(on), open(url),
// saved(code), end(farewell).

// The save file, kept in the browser's local storage between visits.
var QIWEN_SAVE = '/userdata.txt';
var QIWEN_STORE = 'qiwen/userdata.txt';

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // The maker's site (the version file, the download page) is the page's
  // <meta name="qiwen-site">, filled in by the build from its default site:
  // empty is none, and then the game neither fetches nor opens anything. A
  // relative address is taken from the page's own (another origin needs
  // CORS for the version file).
  var meta = document.querySelector('meta[name="qiwen-site"]');
  var site = meta ? meta.content.trim() : '';
  // (The build refuses a default that is no address, cmake/web.cmake; one
  // put in by whoever serves the page and not an address is no site.)
  var url = null;
  try { url = site ? new URL(site, location.href) : null; } catch (e) { console.error('qiwen-site: not an address: ' + site); }
  ENV.QIWEN_SITE = url ? url.href.replace(/\/+$/, '') : '';
  // The language the page chose (web/lang.js).
  if (typeof window !== 'undefined' && window.qiwenLang) ENV.QIWEN_LANG = window.qiwenLang.lang;
  var saved = null;
  try { saved = localStorage.getItem(QIWEN_STORE); } catch (e) { /* storage off: nothing kept */ }
  if (saved !== null) FS.writeFile(QIWEN_SAVE, Uint8Array.from(saved, function (c) { return c.charCodeAt(0); }));
});

Module.qiwen = (function () {
  var queue = [];
  var wake = null;
  var text = '';
  var keptTime = null;

  function rouse() {
    if (!wake) return;
    var w = wake;
    wake = null;
    w();
  }

  return {
    // From the page: {kind, vk, ctrl, repeat, text}. Stamped here with the
    // game's own clock (performance.now(), what emscripten_get_now reads),
    // whatever the event's timeStamp says: the chord window and every wait
    // count on that one clock.
    push: function (e) {
      e.at = performance.now();
      queue.push(e);
      rouse();
    },
    // 0: one turn of the event loop; negative: until an event comes.
    wait: function (ms) {
      return new Promise(function (resolve) {
        if (ms !== 0 && queue.length) return resolve();
        var timer = null;
        wake = function () { if (timer !== null) clearTimeout(timer); resolve(); };
        if (ms >= 0) timer = setTimeout(function () { wake = null; resolve(); }, ms);
      });
    },
    next: function (ev) {
      var e = queue.shift();
      if (!e) return 0;
      HEAP32[(ev >> 2) + 0] = e.kind;
      HEAP32[(ev >> 2) + 1] = e.vk;
      HEAP32[(ev >> 2) + 2] = e.ctrl ? 1 : 0;
      HEAP32[(ev >> 2) + 3] = e.repeat ? 1 : 0;
      HEAP32[(ev >> 2) + 4] = Math.floor(e.at);
      text = e.text || '';
      return 1;
    },
    // The bytes written: a text longer than cap - 1 bytes is cut before the
    // character that does not fit whole.
    text: function (buf, cap) { return stringToUTF8(text, buf, cap); },
    show: function (bytes, n) { Module.page.show(HEAPU8.slice(bytes, bytes + n)); },
    lineMode: function (on) { Module.page.lineMode(!!on); },
    open: function (url) { Module.page.open(url); },
    end: function (status, farewell) { Module.page.end(farewell, status); },
    // The version file: fetched within maxMs, following the browser's
    // redirects, at most cap bytes of body, kept in buf; the final status
    // goes to *status (0: no answer). Returns the body's length. Whether it
    // counts is the game's to say (platform/download.h).
    download: async function (url, buf, cap, maxMs, status) {
      var abort = new AbortController();
      var timer = setTimeout(function () { abort.abort(); }, maxMs);
      HEAP32[status >> 2] = 0;
      try {
        var r = await fetch(url, { signal: abort.signal, cache: 'no-store', redirect: 'follow' });
        var parts = [], size = 0;
        var reader = r.body ? r.body.getReader() : null;
        while (reader) {
          var got = await reader.read();
          if (got.done) break;
          size += got.value.length;
          if (size > cap) { abort.abort(); return 0; }
          parts.push(got.value);
        }
        var at = buf;
        parts.forEach(function (p) { HEAPU8.set(p, at); at += p.length; });
        HEAP32[status >> 2] = r.status;
        return size;
      } catch (e) {
        return 0;
      } finally {
        clearTimeout(timer);
      }
    },
    // Called whenever the game waits: the save file into local storage when
    // the game wrote it since.
    keep: function () {
      var st;
      try { st = FS.stat(QIWEN_SAVE); } catch (e) { return; }
      var t = st.mtime.getTime();
      if (keptTime === t) return;
      keptTime = t;
      var bytes = FS.readFile(QIWEN_SAVE);
      var s = '';
      for (var i = 0; i < bytes.length; ++i) s += String.fromCharCode(bytes[i]);
      try { localStorage.setItem(QIWEN_STORE, s); } catch (e) { /* storage full or off */ }
      if (Module.page.saved) Module.page.saved(s);
    },
  };
})();
