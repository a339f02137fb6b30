// Twinsay's service worker: keeps every file of one build in a cache named after the site's
// path and the build, and serves from it first, so that the game starts offline after the
// first visit.
//
// The build writes its version and the SHA-256 of each of its files over the placeholders
// below (web/tools/assemble.js does), so a new build installs into a new cache, and installs
// only when every file the server gives is the one of this build: an update uploaded file by
// file, met halfway, fails to install and the old build stays, until a later check finds the
// new build whole. The new worker waits until no tab of the old build is open before it takes
// over; a page never mixes the files of two builds. When it takes over, the caches of this
// site's older builds go (another site on the same host, at another path, keeps its own).
'use strict';

const VERSION = '@TWINSAY_BUILD_VERSION@';
const HASHES = '@TWINSAY_BUILD_HASHES@';
const SCOPE = new URL(self.registration.scope).pathname;
const PREFIX = `twinsay-${SCOPE}-`;
const CACHE = PREFIX + VERSION;

// Every file of the build, relative to this worker ('./' is index.html, as the page is asked
// for). web/tools/assemble.js checks that this list and the folder it writes agree.
const FILES = [
    './',
    'boot.js',
    'twinsay.css',
    'twinsay.js',
    'twinsay.wasm',
    'twinsay.wasm.gz',
    'twinsay.data',
    'twinsay.data.gz',
    'manifest.webmanifest',
    'icons/twinsay.svg',
    'icons/twinsay-48.png',
    'icons/twinsay-64.png',
    'icons/twinsay-128.png',
    'icons/twinsay-192.png',
    'icons/twinsay-256.png',
    'icons/twinsay-512.png',
    'icons/twinsay-maskable-512.png',
    'icons/twinsay-touch-180.png',
];

function hex(buffer) {
    return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// The wasm and the package come in two forms: gzipped, which the page fetches where the
// browser has DecompressionStream, and plain, for the others. The worker keeps the form this
// browser's page asks for, so that no visit downloads both.
const UNPACKS = typeof DecompressionStream === 'function';
const KEPT = FILES.filter((file) => {
    const packed = FILES.includes(`${file}.gz`);
    if (file.endsWith('.gz')) return UNPACKS;
    return !(packed && UNPACKS);
});

// Every file, fetched and checked against this build's hashes before any goes into the cache:
// one missing or different file and nothing is kept (install fails, the old worker stays).
async function fetchBuild() {
    const hashes = HASHES;
    return Promise.all(KEPT.map(async (file) => {
        // Checked with the server, so that a new version never stores an old file, yet a
        // file the first visit has just fetched comes from the HTTP cache (a 304).
        const request = new Request(file, { cache: 'no-cache' });
        const response = await fetch(request);
        if (!response.ok) throw new Error(`${file}: HTTP ${response.status}`);
        const digest = hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer()));
        const expected = hashes[file === './' ? 'index.html' : file];
        if (digest !== expected) throw new Error(`${file} is not this build's (${digest.slice(0, 12)}, not ${String(expected).slice(0, 12)})`);
        return [request, response];
    }));
}

self.addEventListener('install', (event) => {
    event.waitUntil(fetchBuild().then(async (responses) => {
        const cache = await caches.open(CACHE);
        await Promise.all(responses.map(([request, response]) => cache.put(request, response)));
    }).catch(async (e) => {
        await caches.delete(CACHE);
        console.error('twinsay: this build was not kept offline:', e.message || e);
        throw e;
    }));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(
        caches.keys()
            .then((names) => Promise.all(names
                // This site's older builds, and the caches of the time before they were named
                // after the site's path ("twinsay-<version>").
                .filter((name) => (name.startsWith(PREFIX) && name !== CACHE) || /^twinsay-[0-9a-f]{16}$/.test(name))
                .map((name) => caches.delete(name))))
            .then(() => self.clients.claim()));
});

// The page's "tap to update": this build, installed and waiting, takes over now.
self.addEventListener('message', (event) => {
    if (event.data && event.data.type === 'twinsay-take-over') self.skipWaiting();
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
