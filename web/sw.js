// The page's service worker: it keeps every file of the game's build for play
// without a network. The files named by their content's hash never change, so they
// come from the keep at once; the page itself comes from the keep too, and is fetched
// again behind it, so that a new build takes over on the visit after.
'use strict';
const kVersion = '';
const kFiles = [];
const kKeep = 'quarvel-' + kVersion;

self.addEventListener('install', (event) => {
  // The page has fetched every file before it asks for the worker, so they come
  // from the browser's own cache.
  event.waitUntil(caches.open(kKeep).then((keep) => keep.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('quarvel-') && n !== kKeep).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // Only the page itself is kept as the page: a picture or a sound of the site
  // opened in a tab of its own is not, or the next start without a network would
  // show that file in the game's place.
  const scope = new URL(self.registration.scope).pathname;
  const page = url.pathname === scope || url.pathname === scope + 'index.html';
  if (page) {
    event.respondWith(caches.open(kKeep).then((keep) => keep.match('./').then((kept) => {
      const fresh = fetch(request).then((response) => {
        if (response.ok) keep.put('./', response.clone());
        return response;
      });
      if (kept) {
        event.waitUntil(fresh.catch(() => {}));
        return kept;
      }
      return fresh;
    })));
    return;
  }
  event.respondWith(caches.match(request).then((kept) => kept || fetch(request)));
});
