// What the browser tests and scripts/bench-web share: a static server for a build folder,
// Debian's Chromium driven by playwright-core, a phone's browser context, and helpers that talk
// to the game through the page (window.twinsay).
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const REFERENCE = { width: 1080, height: 2340 };

// A phone of the common size: 390 x 844 CSS pixels at 3 device pixels each, touch only.
const PHONE = {
    viewport: { width: 390, height: 844 },
    deviceScaleFactor: 3,
    hasTouch: true,
    isMobile: true,
};

// Headless Chromium renders WebGL (1 and 2) with SwiftShader through ANGLE. Chromium 156 does
// so with no flag; these say it explicitly, since software WebGL is being put behind
// --enable-unsafe-swiftshader. (--use-gl=swiftshader is the old switch: with it there is no
// WebGL at all.)
const WEBGL_ARGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];

const MIME = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.css': 'text/css; charset=utf-8',
    '.txt': 'text/plain; charset=utf-8',
};

function playwright() {
    try {
        return require('playwright-core');
    } catch (e) {
        throw new Error('playwright-core is missing: run `npm ci` in web/ (' + e.message + ')');
    }
}

// $CHROMIUM, else the first Chromium on PATH.
function findChromium() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
        for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
            const candidate = path.join(dir, name);
            try {
                fs.accessSync(candidate, fs.constants.X_OK);
                return candidate;
            } catch (e) {
                // not here
            }
        }
    }
    throw new Error('no Chromium found: install Debian\'s chromium or set CHROMIUM');
}

// Serves `root` on 127.0.0.1 at `port` (0: a free one). `requests` lists what was served
// (path, status, bytes), for the benchmark's list of fetched files. `offline()` makes every
// request fail, as a network that has gone.
function startServer(root, { log = false, port = 0 } = {}) {
    const base = fs.realpathSync(root);
    const requests = [];
    let down = false;
    const server = http.createServer((req, res) => {
        const url = new URL(req.url, 'http://127.0.0.1');
        let file;
        try {
            file = path.join(base, decodeURIComponent(url.pathname));
        } catch (e) {
            res.writeHead(400).end();
            return;
        }
        if (down) {
            req.socket.destroy();
            return;
        }
        if (!file.startsWith(base + path.sep) && file !== base) {
            res.writeHead(403).end();
            return;
        }
        fs.stat(file, (err, st) => {
            if (!err && st.isDirectory()) {
                file = path.join(file, 'index.html');
                st = fs.existsSync(file) ? fs.statSync(file) : null;
            }
            if (err || !st || !st.isFile()) {
                requests.push({ path: url.pathname, status: 404, bytes: 0 });
                res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
                return;
            }
            // Revalidation as common static hosting does it: always asked, 304 when unchanged.
            const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`;
            const headers = {
                'Content-Type': MIME[path.extname(file)] || 'application/octet-stream',
                'Cache-Control': 'no-cache',
                ETag: etag,
            };
            if (req.headers['if-none-match'] === etag) {
                requests.push({ path: url.pathname, status: 304, bytes: 0, file });
                res.writeHead(304, headers).end();
                return;
            }
            requests.push({ path: url.pathname, status: 200, bytes: st.size, file });
            if (log) console.log(`serve ${url.pathname} ${st.size}`);
            res.writeHead(200, { ...headers, 'Content-Length': st.size });
            if (req.method === 'HEAD') res.end();
            else fs.createReadStream(file).pipe(res);
        });
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => {
            const { port } = server.address();
            resolve({
                url: `http://127.0.0.1:${port}/`,
                requests,
                offline(value = true) { down = value; },
                close: () => new Promise((done) => {
                    server.closeAllConnections();
                    server.close(() => done());
                }),
            });
        });
    });
}

async function launchChromium({ args = [], headless = true } = {}) {
    const { chromium } = playwright();
    return chromium.launch({ executablePath: findChromium(), headless, args: [...WEBGL_ARGS, ...args] });
}

async function phoneContext(browser, options = {}) {
    return browser.newContext({ ...PHONE, ...options });
}

// Where a point of the 1080 x 2340 reference layout is, in CSS pixels of the page: the layout is
// fitted whole into the canvas and centred, as the game fits its canvases (the same rule as
// the scripts' ReferenceFrame).
function referenceToClient(rect, refX, refY) {
    const scale = Math.min(rect.width / REFERENCE.width, rect.height / REFERENCE.height);
    return {
        x: rect.left + (rect.width - REFERENCE.width * scale) / 2 + refX * scale,
        y: rect.top + (rect.height - REFERENCE.height * scale) / 2 + refY * scale,
    };
}

// The game in one page: waits for it, reads its scene, taps it.
class Game {
    constructor(page) {
        this.page = page;
        this.logs = [];
        page.on('console', (m) => this.logs.push(`${m.type()}: ${m.text()}`));
        page.on('pageerror', (e) => this.logs.push(`pageerror: ${e.message}`));
    }

    // Until the game runs and answers dump(); fails early when the page shows a message
    // instead (another tab, an unsupported browser, a failed start).
    async waitForGame({ timeout = 30000 } = {}) {
        const handle = await this.page.waitForFunction(() => {
            const t = window.twinsay;
            if (!t) return false;
            if (t.state === 'running' && typeof t.dump === 'function') return { state: t.state };
            if (t.state !== 'loading') {
                const msg = document.getElementById('message-text');
                return { state: t.state, message: msg ? msg.textContent : '' };
            }
            return false;
        }, null, { timeout, polling: 50 });
        const result = await handle.jsonValue();
        if (result.state !== 'running') {
            throw new Error(`the page shows "${result.state}": ${result.message}\n${this.logs.join('\n')}`);
        }
    }

    async state() {
        return this.page.evaluate(() => (window.twinsay ? window.twinsay.state : undefined));
    }

    // The scene as the game dumps it (a JSON string from window.twinsay.dump()).
    async dump() {
        const text = await this.page.evaluate(() => window.twinsay.dump());
        return typeof text === 'string' ? JSON.parse(text) : text;
    }

    async canvasRect() {
        return this.page.evaluate(() => {
            const r = document.getElementById('canvas').getBoundingClientRect();
            return { left: r.left, top: r.top, width: r.width, height: r.height };
        });
    }

    async tapAt(refX, refY) {
        const p = referenceToClient(await this.canvasRect(), refX, refY);
        await this.page.touchscreen.tap(p.x, p.y);
    }

    // Taps the centre of the first object of the dump whose path ends with `pathEnd`.
    async tapOn(pathEnd) {
        const scene = await this.dump();
        const target = (scene.objects || []).find((o) => o.active && o.path && o.path.endsWith(pathEnd));
        if (!target) throw new Error(`no active object at ...${pathEnd}`);
        const r = target.rect;
        await this.tapAt(r.x + r.width / 2, r.y + r.height / 2);
    }

    async screenshot(file) {
        fs.mkdirSync(path.dirname(file), { recursive: true });
        return this.page.screenshot({ path: file });
    }
}

module.exports = {
    PHONE,
    REFERENCE,
    WEBGL_ARGS,
    Game,
    findChromium,
    launchChromium,
    phoneContext,
    referenceToClient,
    startServer,
};
