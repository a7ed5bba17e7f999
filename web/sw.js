// The site kept for when the network is gone: every file of this version
// of the site, taken whole when the worker is installed, in a cache of its
// own.
//   - The page is asked of the network first, to be revalidated there
//     (never a browser's guess that the copy it holds is fresh, which a
//     host that sends no Cache-Control leaves it to make), so that a new
//     version is seen at once, in a new tab as in a reload; it is taken
//     from the cache when the network fails or does not answer in time.
//   - Every other file of the site comes from the cache: the programs are
//     named after their bytes and never change, and the rest (the sources,
//     the manifest, the icon) belongs to this version, which a new one
//     replaces whole.
//   - A new version's worker takes the place of the old one as soon as it
//     has the whole new site, and drops the old cache. A page of the old
//     version still open then asks for its programs by names the new site
//     does not have, is told it cannot load them, and so never runs a
//     program of another version.
const version = '@VERSION@';
const files = @FILES@;
const cacheName = `exercicios-${version}`;
const patience = 4000; // milliseconds the network has to answer for the page

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('exercicios-') &&
      name !== cacheName).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page as the network has it now: asked for again, revalidated where
// the browser holds a copy (a navigation's own request cannot be asked for
// so: its address can, as the same page).
function fromNetwork(request) {
  return new Promise((resolve, reject) => {
    setTimeout(() => reject(new Error('the network did not answer')), patience);
    fetch(request.url, { cache: 'no-cache', credentials: 'same-origin' })
      .then((answer) => (answer.ok ? resolve(answer) : reject(answer)), reject);
  });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin)
    return;
  const cache = caches.open(cacheName);
  if (request.mode !== 'navigate') {
    event.respondWith(cache.then((c) => c.match(request, { ignoreSearch: true }))
      .then((kept) => kept || fetch(request)));
    return;
  }
  event.respondWith(fromNetwork(request).catch((failed) => cache
    .then((c) => c.match('index.html', { ignoreSearch: true }))
    .then((kept) => kept || (failed instanceof Response ? failed : Response.error()))));
});
