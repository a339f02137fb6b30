// Twinsay's service worker: keeps every file of one build in a cache named after the build, and
// serves from it first, so that the game starts offline after the first visit.
//
// The build writes its version over the placeholder below (web/tools/assemble.js does), so a new
// build installs into a new cache. The new worker waits until no tab of the old build is open
// before it takes over; a page never mixes the files of two builds. When it takes over, the old
// builds' caches go.
'use strict';

const VERSION = '@TWINSAY_BUILD_VERSION@';
const PREFIX = 'twinsay-';
const CACHE = PREFIX + VERSION;

// Every file of the build, relative to this worker ('./' is index.html, as the page is asked
// for). web/tools/assemble.js checks that this list and the folder it writes agree.
const FILES = [
    './',
    'boot.js',
    'twinsay.js',
    'twinsay.wasm',
    'twinsay.data',
    'manifest.webmanifest',
    'icons/twinsay.svg',
    'icons/twinsay-48.png',
    'icons/twinsay-64.png',
    'icons/twinsay-128.png',
    'icons/twinsay-256.png',
];

self.addEventListener('install', (event) => {
    event.waitUntil(
        caches.open(CACHE).then((cache) =>
            // Checked with the server, so that a new version never stores an old file, yet a
            // file the first visit has just fetched comes from the HTTP cache (a 304).
            cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(
        caches.keys()
            .then((names) => Promise.all(names
                .filter((name) => name.startsWith(PREFIX) && name !== CACHE)
                .map((name) => caches.delete(name))))
            .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
    // The page is one file whatever its query (?language=pl&region=PL).
    const lookup = request.mode === 'navigate'
        ? caches.match('./', { cacheName: CACHE })
        : caches.match(request, { cacheName: CACHE });
    event.respondWith(lookup.then((cached) => cached || fetch(request)));
});
