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
  window.qiwenLang = { lang: lang, chosen: chosen, ofBrowser: ofBrowser };
  document.documentElement.lang = lang === 'en' ? 'en' : lang === 'zh-Hant' ? 'zh-Hant' : 'zh-CN';

  // 繁體's font fetched at once too, beside the game, where the build has the
  // page's own fonts. The head's own preload stays the 简体 one: written by
  // this script in its place, Chromium drew the rows too tall after a resize
  // (tests/web/device_test.mjs).
  if (lang === 'zh-Hant' && document.querySelector('link[rel="preload"][href="qiwen-mono.woff2"]')) {
    document.write('<link rel="preload" href="qiwen-mono-tc.woff2" as="font" type="font/woff2" crossorigin>');
  }

  // The choice, at the start of the bar: "自动" follows the browser.
  document.addEventListener('DOMContentLoaded', function () {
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
