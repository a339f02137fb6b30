// The page (web/page) in Debian's Chromium on a phone profile, with a stand-in for the game
// (fixtures/fake-game.js) that keeps the Emscripten contract, so these run without a C++ build:
// arguments from the address, loading progress, the storage lock, the closed screen, the
// messages for a browser that lacks something, the layout, and the offline start.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');

const boot = require('../page/boot.js');
const harness = require('./harness.js');

const WEB = path.resolve(__dirname, '..');

// --- Without a browser ------------------------------------------------------------------------

describe('arguments from the address', () => {
    const cases = [
        ['', []],
        ['?language=pl&region=PL', ['--language', 'pl', '--region', 'PL']],
        ['?region=de', ['--region', 'de']],
        ['?language=pl-PL&region=PL', ['--language', 'pl-PL', '--region', 'PL']],
        ['?language=Polish', ['--language', 'Polish']],
        ['?language=zh_Hant_TW', ['--language', 'zh_Hant_TW']],
        // Order of the address does not matter; other parameters are not passed on.
        ['?seed=4&region=PL&language=en&dev=1', ['--language', 'en', '--region', 'PL']],
        // Malformed values are left out, the other parameter still goes. A value never starts
        // with '-': the game's command line would read "--dev" as its own option.
        ['?language=--dev&region=PL', ['--region', 'PL']],
        ['?region=-PL', []],
        ['?language=../../data&region=PL', ['--region', 'PL']],
        ['?language=pl%20--dev', []],
        ['?language=pl;rm&region=P%00L', []],
        ['?language=&region=', []],
        ['?language=' + 'a'.repeat(35), ['--language', 'a'.repeat(35)]],
        ['?language=' + 'a'.repeat(36), []],
        ['?language=ł', []],
        // What the game's rules refuse is dropped too: a language is a code (two or three
        // letters, then parts after '-' or '_') or a name (three letters or more); a region is
        // 1 to 8 letters or digits.
        ['?language=x1', []],
        ['?language=123', []],
        ['?language=a', []],
        ['?language=pl-', []],
        ['?language=Serbo-Croatian&region=419', ['--language', 'Serbo-Croatian', '--region', '419']],
        ['?language=sr_RS_latin1', ['--language', 'sr_RS_latin1']],
        ['?region=PL-1&language=pl', ['--language', 'pl']],
        ['?region=es_419', []],
        ['?region=ABCDEFGHI', []],
        ['?region=ABCDEFGH', ['--region', 'ABCDEFGH']],
        // The first of repeated parameters.
        ['?language=pl&language=en', ['--language', 'pl']],
    ];
    for (const [search, expected] of cases) {
        test(`"${search}"`, () => assert.deepEqual(boot.gameArguments(search), expected));
    }
});

test('the page speaks Polish for Polish and English otherwise', () => {
    const cases = [
        ['?language=pl', ['en-US'], 'pl'],
        ['?language=pl-PL', [], 'pl'],
        ['?language=pl_PL', [], 'pl'],
        ['?language=Polish', [], 'pl'],
        // The game takes "polski" for a language it does not know, and speaks English: so does
        // the page.
        ['?language=polski', ['pl'], 'en'],
        ['?language=PL', [], 'pl'],
        // Refused by the game, so the browser's language counts on both sides.
        ['?language=x1', ['pl-PL'], 'pl'],
        ['?language=plx', [], 'en'],
        ['?language=de', ['pl-PL'], 'en'],
        ['', ['pl-PL', 'en'], 'pl'],
        ['', ['en-GB', 'pl'], 'en'],
        ['', [], 'en'],
        // A malformed parameter does not count; the browser's language does.
        ['?language=../pl', ['pl'], 'pl'],
    ];
    for (const [search, browser, expected] of cases) {
        assert.equal(boot.pageLanguage(search, browser), expected, `${search} with ${browser}`);
    }
    assert.equal(boot.languageOf(undefined), 'en');
    assert.equal(boot.languageOf(' PL '), 'pl');
});

test("Emscripten's status lines give the download's progress", () => {
    const cases = [
        ['Downloading data... (0/4000)', 0],
        ['Downloading data... (1000/4000)', 0.25],
        ['Downloading data... (4000/4000)', 1],
        ['Downloading data... (5000/4000)', 1],
        ['Downloading data... (10/0)', null],
        ['Running...', null],
        ['', null],
        [undefined, null],
    ];
    for (const [text, expected] of cases) assert.equal(boot.statusProgress(text), expected, String(text));
});

test('reference points land where the game fits its 1080 x 2340 layout', () => {
    const near = (a, b) => assert.ok(Math.abs(a - b) < 1e-9, `${a} != ${b}`);
    // Same shape as the reference: corners map to corners.
    let p = harness.referenceToClient({ left: 0, top: 0, width: 540, height: 1170 }, 1080, 2340);
    near(p.x, 540);
    near(p.y, 1170);
    // A taller screen: the layout spans the width and is centred vertically.
    p = harness.referenceToClient({ left: 10, top: 20, width: 390, height: 900 }, 0, 0);
    near(p.x, 10);
    near(p.y, 20 + (900 - 2340 * (390 / 1080)) / 2);
    // A wider one: it spans the height and is centred horizontally.
    p = harness.referenceToClient({ left: 0, top: 0, width: 600, height: 1170 }, 540, 1170);
    near(p.x, 300);
    near(p.y, 585);
});

// --- In Chromium ------------------------------------------------------------------------------

let chromiumMissing = null;
try {
    harness.findChromium();
    require.resolve('playwright-core');
} catch (e) {
    chromiumMissing = e.message;
}

// A build folder with the fake game, assembled by the real tool; `fill` is the byte that
// fills its twinsay.data (two builds with different fills differ in that file only).
function fakeDist(version = 'test-1', fill = 7) {
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'twinsay-page-'));
    const build = path.join(tmp, 'build');
    const dist = path.join(tmp, 'dist');
    fs.mkdirSync(build);
    fs.copyFileSync(path.join(__dirname, 'fixtures', 'fake-game.js'), path.join(build, 'twinsay.js'));
    // The smallest valid WebAssembly module: the magic number and version 1.
    fs.writeFileSync(path.join(build, 'twinsay.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
    fs.writeFileSync(path.join(build, 'twinsay.data'), Buffer.alloc(64 * 1024, fill));
    execFileSync(process.execPath, [path.join(WEB, 'tools', 'assemble.js'), '--from', build, '--out', dist, '--version', version], { stdio: 'pipe' });
    return { tmp, dist };
}

describe('the page in a phone browser', { skip: chromiumMissing || false }, () => {
    let browser;
    let server;
    let dir;

    before(async () => {
        dir = fakeDist();
        server = await harness.startServer(dir.dist);
        browser = await harness.launchChromium();
    });
    after(async () => {
        if (browser) await browser.close();
        if (server) await server.close();
        if (dir) fs.rmSync(dir.tmp, { recursive: true, force: true });
    });

    async function open(query = '', contextOptions = {}) {
        const context = await harness.phoneContext(browser, contextOptions);
        const page = await context.newPage();
        const game = new harness.Game(page);
        await page.goto(server.url + query);
        return { context, page, game };
    }

    const visible = (page, id) => page.evaluate((i) => {
        const el = document.getElementById(i);
        return !el.hidden && getComputedStyle(el).display !== 'none' && el.getBoundingClientRect().height > 0;
    }, id);

    test('starts the game with the address\'s arguments, the first-frame mark and no loading screen', async () => {
        const { context, page, game } = await open('?language=pl&region=PL&seed=1');
        await game.waitForGame();
        const scene = await game.dump();
        assert.deepEqual(scene.args, ['--language', 'pl', '--region', 'PL']);
        assert.equal(scene.renderer, 'webgl');
        assert.equal(await page.evaluate(() => performance.getEntriesByName('twinsay-first-frame').length), 1);
        assert.equal(await visible(page, 'loading'), false);
        assert.equal(await page.evaluate(() => document.documentElement.lang), 'pl');
        await context.close();
    });

    test('one loading bar from the first byte to the first frame, never going back', async () => {
        const context = await harness.phoneContext(browser, { serviceWorkers: 'block' });
        // Every percentage the page shows, in order.
        await context.addInitScript(() => {
            window.shownPercents = [];
            // From the document's start: every change of the loading text, as it happens.
            new MutationObserver(() => {
                const text = document.getElementById('loading-text');
                const m = text && /(\d+)%/.exec(text.textContent);
                const last = window.shownPercents[window.shownPercents.length - 1];
                if (m && Number(m[1]) !== last) window.shownPercents.push(Number(m[1]));
            }).observe(document, { childList: true, characterData: true, subtree: true });
        });
        const page = await context.newPage();
        const game = new harness.Game(page);
        // A slow network: the 64 KB package takes about two seconds.
        const slow = await harness.startServer(dir.dist, { bytesPerSecond: 32 * 1024 });
        await page.goto(slow.url + '?fake=hold');
        await page.waitForFunction(() => typeof window.fakeRelease === 'function', null, { timeout: 20000 });
        // Everything is downloaded; the game has not shown its first frame yet.
        assert.equal(await visible(page, 'loading'), true);
        const held = await page.evaluate(() => window.shownPercents.slice());
        assert.ok(held.length >= 4, `too few steps: ${held}`);
        assert.ok(held[held.length - 1] >= 90 && held[held.length - 1] < 100, `${held}`);
        assert.equal(await page.evaluate(() => document.getElementById('loading-fill').style.transform), `scaleX(${held[held.length - 1] / 100})`);
        assert.equal(await game.state(), 'loading');
        await page.evaluate(() => window.fakeRelease());
        await game.waitForGame();
        assert.equal(await visible(page, 'loading'), false);
        const all = await page.evaluate(() => window.shownPercents);
        assert.deepEqual(all, [...all].sort((x, y) => x - y), `the bar went back: ${all}`);
        assert.equal(all[all.length - 1], 100);
        await context.close();
        await slow.close();
    });

    test('the canvas fills the phone\'s screen in portrait and keeps portrait shape in landscape', async () => {
        const portrait = await open();
        await portrait.game.waitForGame();
        assert.deepEqual(await portrait.game.canvasRect(), { left: 0, top: 0, width: 390, height: 844 });
        // Nothing scrolls away from it; the canvas keeps its touches (no pan, no zoom) while
        // the page itself may be pinch-zoomed.
        const style = await portrait.page.evaluate(() => {
            const s = getComputedStyle(document.body);
            return [s.touchAction, s.overscrollBehaviorY, s.userSelect, s.overflow, getComputedStyle(document.getElementById('canvas')).touchAction];
        });
        assert.deepEqual(style, ['pinch-zoom', 'none', 'none', 'hidden', 'none']);
        const viewport = await portrait.page.getAttribute('meta[name=viewport]', 'content');
        assert.match(viewport, /viewport-fit=cover/);
        assert.doesNotMatch(viewport, /user-scalable=no|maximum-scale/);
        await portrait.context.close();

        const landscape = await open('', { viewport: { width: 844, height: 390 } });
        await landscape.game.waitForGame();
        const r = await landscape.game.canvasRect();
        assert.equal(r.height, 390);
        assert.ok(Math.abs(r.width - 390 * 1080 / 2340) < 0.5, `width ${r.width}`);
        assert.ok(Math.abs(r.left - (844 - r.width) / 2) < 0.5, `left ${r.left}`);
        await landscape.context.close();
    });

    for (const [what, options, lang, shown] of [
        ['a phone in landscape is asked to turn upright', { viewport: { width: 844, height: 390 } }, 'en', 'Turn your phone upright to play.'],
        ['a Polish phone in landscape is asked in Polish', { viewport: { width: 844, height: 390 } }, 'pl', 'Obróć telefon pionowo, aby grać.'],
        ['a phone upright plays', {}, 'en', null],
        ['a wide desktop window plays, the game at full height', { viewport: { width: 1600, height: 900 }, isMobile: false, hasTouch: false, deviceScaleFactor: 1 }, 'en', null],
    ]) {
        test(what, async () => {
            const { context, page, game } = await open(`?language=${lang}`, options);
            await game.waitForGame();
            assert.equal(await visible(page, 'rotate') ? await page.textContent('#rotate-text') : null, shown);
            // Upright or on a desktop the canvas is the whole window: the game draws its own
            // background to every edge, so no page background shows beside it.
            if (!shown) {
                const { width, height } = options.viewport || { width: 390, height: 844 };
                assert.deepEqual(await game.canvasRect(), { left: 0, top: 0, width, height });
            }
            await context.close();
        });
    }

    test('a tap in reference units reaches the game at that point of its layout', async () => {
        const { context, game } = await open();
        await game.waitForGame();
        await game.tapAt(540, 1170);
        await game.tapAt(108, 2106);
        const taps = (await game.dump()).taps;
        assert.equal(taps.length, 2);
        // 390 x 844 is a little taller than the reference's shape: x spans the width.
        const close = (a, b) => Math.abs(a - b) < 0.01;
        assert.ok(close(taps[0][0], 0.5) && close(taps[0][1], 0.5), JSON.stringify(taps[0]));
        const scale = 390 / 1080;
        assert.ok(close(taps[1][0], 0.1), JSON.stringify(taps[1]));
        assert.ok(close(taps[1][1], ((844 - 2340 * scale) / 2 + 2106 * scale) / 844), JSON.stringify(taps[1]));
        await context.close();
    });

    for (const [query, text, button] of [
        ['?language=pl', 'Gra została zamknięta, ponieważ nie wyrażono zgody.', 'Zacznij od nowa'],
        ['?language=en', 'The game has closed because you declined consent.', 'Start again'],
    ]) {
        test(`the closed screen speaks the game's language (${query}) and starts the game again`, async () => {
            const { context, page, game } = await open(query);
            await game.waitForGame();
            await game.tapAt(540, 20);
            await page.waitForFunction(() => window.twinsay.state === 'closed');
            assert.equal(await visible(page, 'closed'), true);
            assert.equal(await visible(page, 'canvas'), false);
            assert.equal(await page.textContent('#closed-text'), text);
            assert.equal(await page.textContent('#closed-restart'), button);
            await Promise.all([page.waitForNavigation(), page.tap('#closed-restart')]);
            const again = new harness.Game(page);
            await again.waitForGame();
            assert.equal(await visible(page, 'closed'), false);
            await context.close();
        });
    }

    for (const [query, text] of [
        ['', 'Twinsay is already open in another tab.'],
        ['?language=pl', 'Twinsay jest już otwarty w innej karcie.'],
    ]) {
        test(`a second tab does not start the game (${query || 'English'})`, async () => {
            const context = await harness.phoneContext(browser);
            const first = await context.newPage();
            await first.goto(server.url);
            await new harness.Game(first).waitForGame();
            const second = await context.newPage();
            await second.goto(server.url + query);
            await second.waitForFunction(() => window.twinsay.state !== 'loading');
            assert.equal(await second.evaluate(() => window.twinsay.state), 'locked');
            assert.equal(await second.textContent('#message-text'), text);
            assert.equal(await second.evaluate(() => typeof window.Module), 'undefined');
            // Once the first tab is gone, the waiting one starts the game by itself.
            const reloaded = second.waitForNavigation();
            await first.close();
            await reloaded;
            await new harness.Game(second).waitForGame();
            await context.close();
        });
    }

    test('a frozen tab lets the game go to another, and stops its own when it is resumed', async () => {
        const context = await harness.phoneContext(browser);
        const first = await context.newPage();
        await first.goto(server.url);
        await new harness.Game(first).waitForGame();
        // What the browser sends a tab it freezes and resumes (Page Lifecycle). DevTools'
        // Page.setWebLifecycleState freezes the page here without sending either event, so the
        // test sends them itself.
        const lifecycle = (type) => first.evaluate((t) => document.dispatchEvent(new Event(t)), type);
        await lifecycle('freeze');
        const second = await context.newPage();
        await second.goto(server.url);
        // The lock goes as the first freezes: the second has the game at once, or starts it
        // by itself a moment later.
        const end = Date.now() + 5000;
        for (;;) {
            const state = await second.evaluate(() => window.twinsay && window.twinsay.state).catch(() => null);
            if (state === 'running') break;
            assert.ok(Date.now() < end, `the second tab is "${state}" beside a frozen first`);
            await second.waitForTimeout(100);
        }
        await new harness.Game(second).waitForGame();
        await lifecycle('resume');
        await first.waitForFunction(() => window.twinsay.state === 'locked', null, { timeout: 5000 });
        assert.equal(await first.textContent('#message-text'), 'Twinsay is already open in another tab.');
        assert.equal(await second.evaluate(() => window.twinsay.state), 'running');
        // The second closes: the first starts again by itself.
        const reloaded = first.waitForNavigation();
        await second.close();
        await reloaded;
        await new harness.Game(first).waitForGame();
        await context.close();
    });

    test('a tab whose game has closed lets the waiting tab start it', async () => {
        const context = await harness.phoneContext(browser);
        const first = await context.newPage();
        await first.goto(server.url);
        const game = new harness.Game(first);
        await game.waitForGame();
        const second = await context.newPage();
        await second.goto(server.url);
        await second.waitForFunction(() => window.twinsay.state === 'locked');
        // The first tab's game ends itself (the fake closes on a tap at the top): its page
        // stays open on the closed screen, and no longer holds the lock.
        const reloaded = second.waitForNavigation();
        await game.tapAt(540, 20);
        await first.waitForFunction(() => window.twinsay.state === 'closed');
        await reloaded;
        await new harness.Game(second).waitForGame();
        assert.equal(await first.evaluate(() => window.twinsay.state), 'closed');
        await context.close();
    });

    for (const [name, script, state, text] of [
        ['WebAssembly', () => { delete window.WebAssembly; }, 'unsupported', 'Twinsay needs a browser that supports WebAssembly.'],
        ['WebGL', () => {
            const real = HTMLCanvasElement.prototype.getContext;
            HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
                return /webgl/.test(kind) ? null : real.call(this, kind, ...rest);
            };
        }, 'unsupported', 'Twinsay needs a browser with WebGL (3D graphics) turned on.'],
    ]) {
        test(`a browser without ${name} gets a message, not a broken game`, async () => {
            const context = await harness.phoneContext(browser, { serviceWorkers: 'block' });
            await context.addInitScript(script);
            const page = await context.newPage();
            await page.goto(server.url);
            assert.equal(await page.evaluate(() => window.twinsay.state), state);
            assert.equal(await page.textContent('#message-text'), text);
            assert.equal(await page.evaluate(() => typeof window.Module), 'undefined');
            await context.close();
        });
    }

    test('Chromium finds the page installable, with its maskable icon', async () => {
        const { context, page, game } = await open();
        await game.waitForGame();
        await page.evaluate(() => navigator.serviceWorker.ready);
        const cdp = await context.newCDPSession(page);
        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        // A test's browser context is an incognito one, which no page can change.
        assert.deepEqual(installabilityErrors.filter((e) => e.errorId !== 'in-incognito'), []);
        const { errors } = await cdp.send('Page.getAppManifest');
        assert.deepEqual(errors, []);
        await context.close();
    });

    test('a game that aborts leaves a message', async () => {
        const { context, page } = await open('?fake=abort');
        await page.waitForFunction(() => window.twinsay.state !== 'loading');
        assert.equal(await page.evaluate(() => window.twinsay.state), 'error');
        assert.equal(await page.textContent('#message-text'), 'Twinsay could not start. Reload the page to try again.');
        await context.close();
    });

    test('after the first visit the game starts offline, from a cache named after the build', async () => {
        const context = await harness.phoneContext(browser);
        const page = await context.newPage();
        await page.goto(server.url + '?language=pl');
        await new harness.Game(page).waitForGame();
        await page.evaluate(() => navigator.serviceWorker.ready);
        const caches = await page.evaluate(async () => {
            const names = await caches.keys();
            const cache = await caches.open(names[0]);
            return { names, files: (await cache.keys()).map((r) => new URL(r.url).pathname).sort() };
        });
        assert.deepEqual(caches.names, ['twinsay-/-test-1']);
        // The wasm and the package in the form this browser's page fetches: gzipped.
        assert.ok(['/', '/boot.js', '/twinsay.wasm.gz', '/twinsay.data.gz', '/twinsay.js', '/manifest.webmanifest', '/icons/twinsay-256.png'].every((f) => caches.files.includes(f)), caches.files.join(' '));
        assert.ok(!caches.files.includes('/twinsay.wasm') && !caches.files.includes('/twinsay.data'), 'both forms kept');
        server.offline(true);
        try {
            await page.reload();
            const game = new harness.Game(page);
            await game.waitForGame();
            assert.deepEqual((await game.dump()).args, ['--language', 'pl']);
        } finally {
            server.offline(false);
        }
        await context.close();
    });
});

// Hosts and networks that do not serve the page as it expects, each on a server of its own.
describe('the page on hosts and networks that fail it', { skip: chromiumMissing || false }, () => {
    let browser;
    const cleanup = [];

    before(async () => {
        browser = await harness.launchChromium();
    });
    after(async () => {
        if (browser) await browser.close();
        for (const f of cleanup.reverse()) await f();
    });

    async function site(options = {}, version = 'test-1', fill = 7) {
        const dir = fakeDist(version, fill);
        const server = await harness.startServer(dir.dist, options);
        cleanup.push(async () => {
            await server.close();
            fs.rmSync(dir.tmp, { recursive: true, force: true });
        });
        return { dir, server };
    }

    async function open(server, query = '', contextOptions = {}) {
        const context = await harness.phoneContext(browser, contextOptions);
        const page = await context.newPage();
        const game = new harness.Game(page);
        await page.goto(server.url + query);
        return { context, page, game };
    }

    // Until the page leaves "loading"; its state then, and the message it shows.
    async function outcome(page, timeout = 8000) {
        await page.waitForFunction(() => window.twinsay && !['loading', 'recovering'].includes(window.twinsay.state), null, { timeout });
        return page.evaluate(() => ({
            state: window.twinsay.state,
            message: document.getElementById('message-text').textContent,
            retry: !document.getElementById('message-retry').hidden && document.getElementById('message-retry').textContent,
        }));
    }

    test('a wasm served as application/octet-stream still starts', async () => {
        // A host with the plain files only (the gzipped ones missing): the page's fallback.
        const { server } = await site({ types: { '.wasm': 'application/octet-stream' }, fault: (p) => (p.endsWith('.gz') ? 404 : null) });
        const { context, page, game } = await open(server, '', { serviceWorkers: 'block' });
        assert.deepEqual(await outcome(page), { state: 'running', message: '', retry: false });
        await game.waitForGame();
        await context.close();
    });

    test('under a strict Content-Security-Policy the page is laid out and the game starts', async () => {
        const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";
        const { server } = await site({ headers: { 'Content-Security-Policy': policy } });
        const context = await harness.phoneContext(browser);
        await context.addInitScript(() => {
            window.violations = [];
            document.addEventListener('securitypolicyviolation', (e) => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
        });
        const page = await context.newPage();
        const game = new harness.Game(page);
        await page.goto(server.url);
        await game.waitForGame();
        assert.deepEqual(await game.canvasRect(), { left: 0, top: 0, width: 390, height: 844 });
        await page.evaluate(() => navigator.serviceWorker.ready);
        assert.deepEqual(await page.evaluate(() => window.violations), []);
        await context.close();
    });

    const english = 'Twinsay could not start. Reload the page to try again.';
    for (const [what, fault] of [
        ['twinsay.data answers 404', (p) => (p.startsWith('/twinsay.data') ? 404 : null)],
        ['every attempt at twinsay.data is cut off', (p) => (p.startsWith('/twinsay.data') ? 'drop' : null)],
        ['the network goes once the wasm is here', (p) => (p.startsWith('/twinsay.data') || p === '/twinsay.js' ? 'drop' : null)],
        ['twinsay.js answers 404', (p) => (p === '/twinsay.js' ? 404 : null)],
        ['the wasm answers 404', (p) => (p.startsWith('/twinsay.wasm') ? 404 : null)],
    ]) {
        test(`when ${what}, the page says the game could not start and starts it on "Try again" once the host is back`, async () => {
            const { server } = await site({ fault });
            const { context, page, game } = await open(server, '', { serviceWorkers: 'block' });
            const started = Date.now();
            assert.deepEqual(await outcome(page), { state: 'error', message: english, retry: 'Try again' });
            assert.ok(Date.now() - started < 8000);
            server.setFault(null);
            await Promise.all([page.waitForNavigation(), page.tap('#message-retry')]);
            await game.waitForGame();
            await context.close();
        });
    }

    test('a page whose script never comes says so after a few seconds, with a way to try again', async () => {
        let missing = true;
        const { server } = await site({ fault: (p) => (missing && p === '/boot.js' ? 404 : null) });
        const { context, page } = await open(server, '', { serviceWorkers: 'block' });
        const stalled = () => page.evaluate(() => {
            const el = document.getElementById('stalled');
            return !!el && getComputedStyle(el).visibility === 'visible' && getComputedStyle(el).opacity === '1';
        });
        assert.equal(await stalled(), false, 'the message shows before the script had its time');
        await page.waitForFunction(() => {
            const el = document.getElementById('stalled');
            return el && getComputedStyle(el).visibility === 'visible';
        }, null, { timeout: 9000 });
        assert.match(await page.textContent('#stalled'), /Twinsay did not load[\s\S]*Try again/);
        missing = false;
        await Promise.all([page.waitForNavigation(), page.click('#stalled a')]);
        await new harness.Game(page).waitForGame();
        assert.equal(await page.evaluate(() => document.getElementById('stalled')), null);
        await context.close();
    });

    // The worker's cache: its names and what each holds for twinsay.data (the fill byte).
    async function offlineCopies(page) {
        return page.evaluate(async () => {
            const out = {};
            for (const name of await caches.keys()) {
                const cache = await caches.open(name);
                const key = (await cache.keys()).find((r) => /\/twinsay\.data(\.gz)?$/.test(new URL(r.url).pathname));
                const data = key ? await cache.match(key) : null;
                const body = data && key.url.endsWith('.gz') ? data.body.pipeThrough(new DecompressionStream('gzip')) : data && data.body;
                out[name] = body ? new Uint8Array(await new Response(body).arrayBuffer())[0] : null;
            }
            return out;
        });
    }

    test('an update met halfway through its upload is not installed; once it is whole, it is', async () => {
        const { dir, server } = await site();
        const next = fakeDist('test-2', 9);
        cleanup.push(async () => fs.rmSync(next.tmp, { recursive: true, force: true }));
        const { context, page, game } = await open(server);
        await game.waitForGame();
        await page.evaluate(() => navigator.serviceWorker.ready);
        assert.deepEqual(await offlineCopies(page), { 'twinsay-/-test-1': 7 });

        // The new build's worker and page are up, its twinsay.data not yet.
        for (const f of ['sw.js', 'index.html', 'boot.js']) fs.copyFileSync(path.join(next.dist, f), path.join(dir.dist, f));
        const update = () => page.evaluate(async () => {
            const registration = await navigator.serviceWorker.getRegistration();
            try {
                await registration.update();
            } catch (e) {
                return `failed: ${e.message}`;
            }
            const worker = registration.installing || registration.waiting;
            if (!worker) return 'nothing new';
            if (worker.state !== 'installing') return worker.state;
            return new Promise((resolve) => worker.addEventListener('statechange', () => {
                if (worker.state !== 'installing') resolve(worker.state);
            }));
        });
        assert.equal(await update(), 'redundant');
        assert.deepEqual(await offlineCopies(page), { 'twinsay-/-test-1': 7 }, 'a mixed build was kept');
        server.offline(true);
        await game.reload();
        server.offline(false);

        // The upload completes: the next check installs the new build, whole.
        for (const f of fs.readdirSync(next.dist)) {
            if (fs.statSync(path.join(next.dist, f)).isFile()) fs.copyFileSync(path.join(next.dist, f), path.join(dir.dist, f));
        }
        assert.equal(await update(), 'installed');
        assert.deepEqual(await offlineCopies(page), { 'twinsay-/-test-1': 7, 'twinsay-/-test-2': 9 });
        await context.close();
    });

    test('a start that fails from a damaged offline copy drops it and starts from the site', async () => {
        const { server } = await site();
        const { context, page, game } = await open(server);
        await game.waitForGame();
        await page.evaluate(() => navigator.serviceWorker.ready);
        // The offline copy's wasm is damaged.
        await page.evaluate(async () => {
            const [name] = await caches.keys();
            const cache = await caches.open(name);
            for (const file of ['twinsay.wasm', 'twinsay.wasm.gz']) await cache.put(file, new Response('not wasm', { headers: { 'Content-Type': 'application/wasm' } }));
        });
        await page.reload();
        await page.waitForFunction(() => window.twinsay && window.twinsay.state === 'running', null, { timeout: 15000 });
        await game.waitForGame();
        assert.ok(game.logs.some((l) => /dropping the offline copy/.test(l)), game.logs.join('\n'));
        await context.close();
    });

    test('two builds at two paths of one host keep their own offline copies', async () => {
        const root = fs.mkdtempSync(path.join(os.tmpdir(), 'twinsay-paths-'));
        const stable = fakeDist('stable-1', 1);
        const beta = fakeDist('beta-1', 2);
        fs.cpSync(stable.dist, path.join(root, 'stable'), { recursive: true });
        fs.cpSync(beta.dist, path.join(root, 'beta'), { recursive: true });
        const server = await harness.startServer(root);
        cleanup.push(async () => {
            await server.close();
            for (const d of [root, stable.tmp, beta.tmp]) fs.rmSync(d, { recursive: true, force: true });
        });
        const context = await harness.phoneContext(browser);
        for (const at of ['stable/', 'beta/']) {
            const page = await context.newPage();
            await page.goto(server.url + at);
            await new harness.Game(page).waitForGame();
            await page.evaluate(() => navigator.serviceWorker.ready);
            await page.close();
        }
        const page = await context.newPage();
        await page.goto(server.url + 'stable/');
        await new harness.Game(page).waitForGame();
        assert.deepEqual(await offlineCopies(page), { 'twinsay-/stable/-stable-1': 1, 'twinsay-/beta/-beta-1': 2 });
        await context.close();
    });
});

describe('the icons of the web app', () => {
    const png = require('./png.js');
    const { tmp, dist } = fakeDist();
    after(() => fs.rmSync(tmp, { recursive: true, force: true }));
    const read = (file) => png.decodePng(fs.readFileSync(path.join(dist, file)));
    const opaque = (image) => image.data.every((v, i) => i % 4 !== 3 || v === 255);

    test('the manifest has 192 and 512 pixel icons and a maskable one, each of its size', () => {
        const manifest = JSON.parse(fs.readFileSync(path.join(dist, 'manifest.webmanifest'), 'utf8'));
        const pngs = manifest.icons.filter((i) => i.type === 'image/png');
        for (const icon of pngs) {
            const image = read(icon.src);
            assert.equal(`${image.width}x${image.height}`, icon.sizes, icon.src);
        }
        for (const size of ['192x192', '512x512']) assert.ok(pngs.some((i) => i.sizes === size && i.purpose.split(' ').includes('any')), size);
        const maskable = pngs.find((i) => i.purpose.split(' ').includes('maskable'));
        assert.ok(maskable, 'no maskable icon');
        // Maskable: the background reaches every edge (a launcher may cut a circle of 80 %).
        assert.ok(opaque(read(maskable.src)), 'the maskable icon has transparent pixels');
    });

    test('the home-screen icon for Safari is 180 pixels and opaque', () => {
        const html = fs.readFileSync(path.join(dist, 'index.html'), 'utf8');
        const m = /<link rel="apple-touch-icon"[^>]*href="([^"]+)"/.exec(html);
        assert.ok(m, 'no apple-touch-icon');
        const image = read(m[1]);
        assert.deepEqual([image.width, image.height], [180, 180]);
        assert.ok(opaque(image), 'the apple-touch-icon has transparent pixels');
    });
});

describe('assembling a build', () => {
    test('two links of the same sources give the same files and version, whatever id the packager drew', () => {
        const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'twinsay-same-'));
        try {
            const assemble = (uuid, data) => {
                const build = path.join(tmp, `build-${uuid}`);
                const dist = path.join(tmp, `dist-${uuid}`);
                fs.mkdirSync(build);
                // As the file packager writes its metadata into twinsay.js: a random id each link.
                fs.writeFileSync(path.join(build, 'twinsay.js'), `loadPackage({"files":[],"remote_package_size":4,"package_uuid":"${uuid}"});`);
                fs.writeFileSync(path.join(build, 'twinsay.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
                fs.writeFileSync(path.join(build, 'twinsay.data'), data);
                const out = execFileSync(process.execPath, [path.join(WEB, 'tools', 'assemble.js'), '--from', build, '--out', dist], { stdio: 'pipe' }).toString();
                return { version: /version ([0-9a-f]{16})/.exec(out)[1], script: fs.readFileSync(path.join(dist, 'twinsay.js'), 'utf8'), sw: fs.readFileSync(path.join(dist, 'sw.js'), 'utf8') };
            };
            const a = assemble('1fabe929-f383-4b43-99bf-26f123a2be79', 'data');
            const b = assemble('0c41d7aa-52b4-4e1b-8a0e-6a3c7f9d2b10', 'data');
            assert.equal(a.version, b.version);
            assert.equal(a.script, b.script);
            assert.equal(a.sw, b.sw);
            assert.doesNotMatch(a.script, /1fabe929/);
            // Other assets: another id, another version.
            const c = assemble('1fabe929-f383-4b43-99bf-26f123a2be78', 'datb');
            assert.notEqual(c.version, a.version);
            assert.notEqual(c.script, a.script);
        } finally {
            fs.rmSync(tmp, { recursive: true, force: true });
        }
    });


    test('refuses a build whose files the service worker would not keep', () => {
        const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'twinsay-assemble-'));
        try {
            const build = path.join(tmp, 'build');
            fs.mkdirSync(build);
            for (const f of ['twinsay.js', 'twinsay.wasm']) fs.writeFileSync(path.join(build, f), 'x');
            const run = () => execFileSync(process.execPath, [path.join(WEB, 'tools', 'assemble.js'), '--from', build, '--out', path.join(tmp, 'dist')], { stdio: 'pipe' });
            assert.throws(run, /has no twinsay\.data/);
            fs.writeFileSync(path.join(build, 'twinsay.data'), 'x');
            const out = run().toString();
            assert.match(out, /version [0-9a-f]{16}/);
            const sw = fs.readFileSync(path.join(tmp, 'dist', 'sw.js'), 'utf8');
            assert.doesNotMatch(sw, /@TWINSAY_BUILD_VERSION@/);
            // The same files give the same version; a changed file a new one.
            const version = /version ([0-9a-f]{16})/.exec(out)[1];
            assert.match(run().toString(), new RegExp(`version ${version}`));
            fs.writeFileSync(path.join(build, 'twinsay.data'), 'y');
            assert.doesNotMatch(run().toString(), new RegExp(`version ${version}`));
            // A folder that is not an earlier assembly is never emptied.
            const other = path.join(tmp, 'other');
            fs.mkdirSync(other);
            fs.writeFileSync(path.join(other, 'keep.txt'), 'mine');
            assert.throws(() => execFileSync(process.execPath, [path.join(WEB, 'tools', 'assemble.js'), '--from', build, '--out', other], { stdio: 'pipe' }), /not empty/);
            assert.equal(fs.readFileSync(path.join(other, 'keep.txt'), 'utf8'), 'mine');
        } finally {
            fs.rmSync(tmp, { recursive: true, force: true });
        }
    });
});
