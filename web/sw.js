// The page's service worker: after one visit the game loads and plays with
// the network off. Every file of the page is cached when the worker is
// installed, of the two fonts the one the registering page draws in (its
// address's ?font=, web/page.js); a request for one of them goes to the
// network first (so a new build is seen at once), is kept, and goes to the
// cache when the network fails (so the other language's font, once drawn
// in, is kept too). Anything else (the site's version file) is the
// network's alone. The build fills in the lists of files (cmake/web.cmake).
'use strict';

const CACHE = 'qiwen-page';
const FILES = [@QIWEN_WEB_FILES@];
const FONTS = [@QIWEN_WEB_FONTS@];
const FONT = new URL(location.href).searchParams.get('font');

self.addEventListener('install', (e) => {
  const files = FONTS.includes(FONT) ? [...FILES, FONT] : FILES;
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(files)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (e) => { e.waitUntil(self.clients.claim()); });

function ours(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  if (url.origin !== location.origin) return null;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || 'qiwen.html';
  return FILES.includes(name) || FONTS.includes(name) ? name : null;
}

self.addEventListener('fetch', (e) => {
  const name = ours(e.request);
  if (!name) return;
  e.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const r = await fetch(e.request, { cache: 'no-cache' });
      if (r.ok) await cache.put(name, r.clone());
      return r;
    } catch (err) {
      const kept = await cache.match(name);
      if (kept) return kept;
      throw err;
    }
  })());
});
