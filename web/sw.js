// The site kept for when the network is gone: every file of this version
// of the site, taken whole when the worker is installed, in a cache of its
// own.
//   - A program's file is named after its bytes and never changes: it
//     comes from the cache.
//   - The page and the site's other files are asked of the network first,
//     so that a new version is seen at once, and taken from the cache when
//     the network fails or does not answer in time.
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

function fromNetwork(request) {
  return new Promise((resolve, reject) => {
    setTimeout(() => reject(new Error('the network did not answer')), patience);
    fetch(request).then((answer) => (answer.ok ? resolve(answer) : reject(answer)), reject);
  });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin)
    return;
  const cache = caches.open(cacheName);
  if (url.pathname.includes('/programs/')) {
    event.respondWith(cache.then((c) => c.match(request, { ignoreSearch: true }))
      .then((kept) => kept || fetch(request)));
    return;
  }
  const page = request.mode === 'navigate';
  event.respondWith(fromNetwork(request).catch((failed) => cache
    .then((c) => c.match(page ? 'index.html' : request, { ignoreSearch: true }))
    .then((kept) => kept || (failed instanceof Response ? failed : Response.error()))));
});
