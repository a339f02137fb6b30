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
// request fail, as a network that has gone; `refused` lists the paths asked for meanwhile.
// Hosts that behave otherwise: `types` overrides the Content-Type by extension ({ '.wasm':
// 'application/octet-stream' }), `headers` adds to every response (a Content-Security-Policy),
// and `fault(pathname)` (settable later with setFault) answers a request its own way: 404, or
// 'drop' (the connection cut), or nothing for the usual answer.
// `bytesPerSecond` sends each body in 16 KB pieces at that pace, as a slow network does.
function startServer(root, { log = false, port = 0, types = {}, headers: extraHeaders = {}, fault = null, bytesPerSecond = 0 } = {}) {
    const base = fs.realpathSync(root);
    const requests = [];
    const refused = [];
    let down = false;
    let faultOf = fault;
    const server = http.createServer((req, res) => {
        // Any request target is read as a path on this host ("//" and "//x" included, which
        // the URL parser would take for a host); one that does not read is refused with 400,
        // and the server goes on serving.
        let url;
        let file;
        try {
            url = req.url.startsWith('/') ? new URL(`http://127.0.0.1${req.url}`) : new URL(req.url);
            file = path.join(base, decodeURIComponent(url.pathname));
        } catch (e) {
            requests.push({ path: req.url, status: 400, bytes: 0 });
            res.writeHead(400, { 'Content-Type': 'text/plain' }).end('bad request');
            return;
        }
        const broken = faultOf ? faultOf(url.pathname) : null;
        if (broken === 'drop') {
            refused.push(url.pathname);
            req.socket.destroy();
            return;
        }
        if (broken === 404) {
            requests.push({ path: url.pathname, status: 404, bytes: 0 });
            res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
            return;
        }
        if (down) {
            refused.push(url.pathname);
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
                try {
                    st = fs.statSync(file);
                } catch (e) {
                    st = null;
                }
            }
            if (err || !st || !st.isFile()) {
                requests.push({ path: url.pathname, status: 404, bytes: 0 });
                res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
                return;
            }
            // Revalidation as common static hosting does it: always asked, 304 when unchanged.
            const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`;
            const ext = path.extname(file);
            const headers = {
                'Content-Type': types[ext] || MIME[ext] || 'application/octet-stream',
                'Cache-Control': 'no-cache',
                ETag: etag,
                ...extraHeaders,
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
            else if (bytesPerSecond > 0) {
                const body = fs.readFileSync(file);
                const piece = 16 * 1024;
                let at = 0;
                const next = () => {
                    if (res.destroyed) return;
                    res.write(body.subarray(at, at + piece));
                    at += piece;
                    if (at >= body.length) res.end();
                    else setTimeout(next, (piece / bytesPerSecond) * 1000);
                };
                next();
            } else fs.createReadStream(file).on('error', () => res.destroy()).pipe(res);
        });
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => {
            const { port } = server.address();
            resolve({
                url: `http://127.0.0.1:${port}/`,
                requests,
                refused,
                offline(value = true) { down = value; },
                setFault(f) { faultOf = f; },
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

// --- The scene, as window.twinsay.dump() gives it ----------------------------------------------
// Objects are { path, name, active, alpha, rect: { x, y, width, height } in reference units,
// scale, text, components: { ClassName: { field: value } } }, in scene order.

const SHOWN_ALPHA = 0.99;

// The first object whose path ends with `pathEnd` (a whole path or its last segments).
function find(scene, pathEnd) {
    return (scene.objects || []).find((o) => o.path === pathEnd || (o.path && o.path.endsWith('/' + pathEnd)));
}

// Whether an object at `pathEnd` is active and shown whole (panels fade in: before that a tap
// may hit what is under them, or nothing).
function shown(scene, pathEnd) {
    const o = find(scene, pathEnd);
    return o && o.active && o.alpha >= SHOWN_ALPHA ? o : null;
}

// Whether any active object's path starts with `prefix` (a panel and everything in it).
function present(scene, prefix) {
    return (scene.objects || []).some((o) => o.active && o.path && (o.path === prefix || o.path.startsWith(prefix + '/')));
}

// The button a player can press now that is bound to `handler`: `OnAgreeButtonPressed` or
// `RODOInfoPanelController.OnAgreeButtonPressed`, as the desktop scripts' @Handler target. It
// is active, shown whole and interactable.
function button(scene, handler) {
    const bound = (name) => name === handler || name.endsWith('.' + handler);
    return (scene.objects || []).find((o) => {
        const b = o.components && o.components.UI_Button;
        return b && o.active && o.alpha >= SHOWN_ALPHA && b.isInteractable && (b.OnButtonPressed || []).some(bound);
    }) || null;
}

function centre(rect) {
    return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 };
}

// A text without the rich-text tags the game's Text component reads (<size=120>%</size>).
function plainText(text) {
    return typeof text === 'string' ? text.replace(/<\/?[a-z]+(=[^>]*)?>/gi, '') : text;
}

// A short picture of the scene for a failure message: what is shown, with its text.
function describeScene(scene) {
    if (!scene) return '(no scene)';
    const lines = (scene.objects || [])
        .filter((o) => o.active && o.alpha > 0 && !o.path.startsWith('(singleton)'))
        .map((o) => {
            const b = o.components && o.components.UI_Button;
            const extra = [
                o.alpha < SHOWN_ALPHA ? `alpha ${o.alpha.toFixed(2)}` : '',
                typeof o.text === 'string' && o.text ? JSON.stringify(o.text.slice(0, 60)) : '',
                b ? `[${(b.OnButtonPressed || []).join(',')}${b.isInteractable ? '' : ', not interactable'}]` : '',
            ].filter(Boolean).join(' ');
            return `  ${o.path}${extra ? ' ' + extra : ''}`;
        });
    return `time ${Number(scene.time).toFixed(2)} s, frame ${scene.frame}:\n${lines.join('\n')}`;
}

// The interface texts of a language, as the game reads them: assets/Languages/Strings_<Name>.ini,
// a section per text with its `text` key. `^` is a space; `#` a line break where the text
// object asks for line breaks.
function readStrings(languageName) {
    const file = path.resolve(__dirname, '..', '..', 'assets', 'Languages', `Strings_${languageName}.ini`);
    const sections = new Map();
    let current = null;
    for (const raw of fs.readFileSync(file, 'utf8').split(/\r?\n/)) {
        const line = raw.trim();
        const header = /^\[(.+)\]$/.exec(line);
        if (header) {
            current = header[1];
        } else if (current && line.startsWith('text=')) {
            sections.set(current, line.slice('text='.length));
        }
    }
    return {
        text(section, { newLines = false } = {}) {
            if (!sections.has(section)) throw new Error(`Strings_${languageName}.ini has no [${section}]`);
            let t = sections.get(section);
            if (newLines) t = t.replace(/#/g, '\n');
            return t.replace(/\^/g, ' ');
        },
        // Every shown text object of the scene that takes its text from a section, whose
        // text is not that section's: [] when the screen speaks this language throughout.
        mismatches(scene) {
            const wrong = [];
            for (const o of scene.objects || []) {
                const source = o.components && o.components.GetTranslatedText;
                if (!source || !o.active || o.alpha < SHOWN_ALPHA) continue;
                const expected = this.text(source.sectionName, { newLines: source.withNewLines });
                if (o.text !== expected) wrong.push(`${o.path}: ${JSON.stringify(o.text)}, not ${JSON.stringify(expected)}`);
            }
            return wrong;
        },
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

    // Reloads the page and waits for the game again; the log starts afresh.
    async reload() {
        this.logs.length = 0;
        await this.page.reload();
        await this.waitForGame();
    }

    async state() {
        return this.page.evaluate(() => (window.twinsay ? window.twinsay.state : undefined));
    }

    // The scene as the game dumps it (a JSON string from window.twinsay.dump()).
    async dump() {
        const text = await this.page.evaluate(() => window.twinsay.dump());
        return typeof text === 'string' ? JSON.parse(text) : text;
    }

    // Reads the scene every `interval` ms until `condition(scene)` gives something truthy, and
    // returns that. On time-out the error names `what` and shows the last scene.
    async waitFor(what, condition, { timeout = 20000, interval = 60 } = {}) {
        const end = Date.now() + timeout;
        let scene = null;
        for (;;) {
            if ((await this.state()) !== 'running') {
                throw new Error(`waiting for ${what}: the page is "${await this.state()}"\n${this.logs.join('\n')}`);
            }
            scene = await this.dump();
            const result = condition(scene);
            if (result) return result;
            if (Date.now() > end) {
                throw new Error(`no ${what} after ${timeout} ms; the last scene, ${describeScene(scene)}`);
            }
            await this.page.waitForTimeout(interval);
        }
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

    // Waits for the button bound to `handler` (see button()) to stand still (the same
    // rectangle in two scenes running: panels grow out of the button that opened them), taps
    // its centre with a finger and returns the object tapped.
    async tapButton(handler, options = {}) {
        let last = null;
        const same = (a, b) => ['x', 'y', 'width', 'height'].every((k) => Math.abs(a[k] - b[k]) < 0.5);
        const target = await this.waitFor(`button for ${handler}`, (scene) => {
            const b = button(scene, handler);
            const still = b && last && b.path === last.path && same(b.rect, last.rect);
            last = b;
            return still ? b : null;
        }, options);
        const c = centre(target.rect);
        await this.tapAt(c.x, c.y);
        return target;
    }

    // Runs `action` with the game's frame loop stopped (Emscripten's Module.pauseMainLoop), so
    // that the canvas holds one frame and the scene is that frame's: a dump and a screenshot
    // taken meanwhile show the same moment. The loop goes on afterwards; the game's clock
    // takes the stop as one long frame.
    async still(action) {
        await this.page.evaluate(() => window.Module.pauseMainLoop());
        try {
            return await action();
        } finally {
            await this.page.evaluate(() => window.Module.resumeMainLoop());
        }
    }

    async screenshot(file) {
        fs.mkdirSync(path.dirname(file), { recursive: true });
        return this.page.screenshot({ path: file });
    }

    // The bytes of a file of the game's IndexedDB-backed folder as stored in IndexedDB (IDBFS:
    // a database named after the mount point, store FILE_DATA, keyed by path), or null.
    async storedFile(file, mount = '/data') {
        const bytes = await this.page.evaluate(([mountPoint, key]) => new Promise((resolve, reject) => {
            const open = indexedDB.open(mountPoint);
            open.onerror = () => reject(open.error);
            open.onsuccess = () => {
                const db = open.result;
                if (!db.objectStoreNames.contains('FILE_DATA')) {
                    db.close();
                    resolve(null);
                    return;
                }
                const get = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get(key);
                get.onerror = () => reject(get.error);
                get.onsuccess = () => {
                    db.close();
                    const entry = get.result;
                    resolve(entry && entry.contents ? Array.from(entry.contents) : null);
                };
            };
        }), [mount, file]);
        return bytes ? Buffer.from(bytes) : null;
    }

    // Until IndexedDB holds `file` as the game's file system has it now: what the game saved
    // has reached the browser's storage, and a reload or a closed tab cannot lose it.
    async waitForStored(file, { timeout = 5000 } = {}) {
        const end = Date.now() + timeout;
        for (;;) {
            const current = await this.page.evaluate((f) => {
                try {
                    return Array.from(window.Module.FS.readFile(f));
                } catch (e) {
                    return null;
                }
            }, file);
            const stored = await this.storedFile(file);
            if (current && stored && stored.equals(Buffer.from(current))) return stored;
            if (Date.now() > end) {
                throw new Error(`${file} did not reach IndexedDB in ${timeout} ms (${current ? current.length : 'no'} bytes in the file system, ${stored ? stored.length : 'none'} stored)`);
            }
            await this.page.waitForTimeout(50);
        }
    }

    // Log lines matching `pattern` (the game's log goes to the console).
    logLines(pattern) {
        return this.logs.filter((line) => pattern.test(line));
    }

    // What went wrong on the page: uncaught exceptions, console errors and the game's
    // [error] lines.
    problems() {
        return this.logs.filter((line) => /^pageerror: |^error: |\[error\]/.test(line));
    }
}

// The real build the game's browser tests run on: TWINSAY_WEB_DIST, a folder made by
// web/tools/assemble.js. `skip` is false, or why those tests cannot run here.
function realBuild() {
    const dist = process.env.TWINSAY_WEB_DIST;
    let skip = false;
    if (!dist) skip = 'TWINSAY_WEB_DIST is not set (an assembled browser build: node web/tools/assemble.js)';
    else if (!fs.existsSync(path.join(dist, 'twinsay.wasm'))) skip = `${dist} holds no twinsay.wasm`;
    return { dist, skip };
}

// In a describe block: a server for `root` and a Chromium, started before its tests and
// closed after them. The object returned holds them as `server` and `browser`.
function serveAndLaunch(root) {
    const { after, before } = require('node:test');
    const site = { server: null, browser: null };
    before(async () => {
        site.server = await startServer(root);
        site.browser = await launchChromium();
    });
    after(async () => {
        if (site.browser) await site.browser.close();
        if (site.server) await site.server.close();
    });
    return site;
}

module.exports = {
    PHONE,
    REFERENCE,
    WEBGL_ARGS,
    Game,
    button,
    centre,
    describeScene,
    find,
    findChromium,
    launchChromium,
    phoneContext,
    plainText,
    present,
    readStrings,
    realBuild,
    referenceToClient,
    serveAndLaunch,
    shown,
    startServer,
};
