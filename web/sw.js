// The page's service worker: after one visit the game loads and plays with
// the network off. Every file of the page is cached when the worker is
// installed; a request for one of them goes to the network first (so a new
// build is seen at once) and to the cache when the network fails. Anything
// else (the site's version file) is the network's alone. The build fills in
// the list of files (cmake/web.cmake).
'use strict';

const CACHE = 'qiwen-page';
const FILES = [@QIWEN_WEB_FILES@];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (e) => { e.waitUntil(self.clients.claim()); });

function ours(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  if (url.origin !== location.origin) return null;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || 'qiwen.html';
  return FILES.includes(name) ? name : null;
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
