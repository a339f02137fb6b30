// The real browser build where phones and hosts are rough on it: touches the system takes back,
// the back-forward cache, IndexedDB that fails or is cleared under the game, hosts that type
// the wasm as anything or send a strict Content-Security-Policy, and addresses with values
// the game refuses. Needs TWINSAY_WEB_DIST, like game.test.js; Chromium only (the DevTools
// protocol gives the touch cancel, the quota and the clearing of the site's storage).
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { describe, test } = require('node:test');

const harness = require('./harness.js');

const { button, centre, present } = harness;
const { dist: DIST, skip } = harness.realBuild();
const PLAYER_DATA = '/data/userPreferences.dat';
const ENGLISH = harness.readStrings('English');
const POLISH = harness.readStrings('Polish');

const mainMenu = (scene) => !present(scene, 'RODO_Info') && button(scene, 'OnQuickGameButtonPressed') ? scene : null;
const lobbyOpen = (scene) => present(scene, 'QuickGamePanel');

// A file written into the game's folder and written back to IndexedDB as a save is.
async function save(page, file, size = 16) {
    await page.evaluate(([f, n]) => {
        window.Module.FS.writeFile(f, new Uint8Array(n).fill(42));
        window.twinsayPersist();
    }, [file, size]);
}

describe('the browser build where phones and hosts are rough on it', { skip, concurrency: true }, () => {
    const site = harness.serveAndLaunch(DIST);

    async function open(query, { on = site.server, init = null } = {}) {
        const context = await harness.phoneContext(site.browser);
        if (init) await context.addInitScript(init);
        const page = await context.newPage();
        const game = new harness.Game(page);
        await page.goto(on.url + query);
        await game.waitForGame();
        return { context, page, game };
    }

    test('a touch the phone cancels presses nothing and leaves no finger down', async () => {
        const { context, page, game } = await open('?language=en&region=US');
        const menu = await game.waitFor('the main menu', (s) => (s.time >= 1 ? mainMenu(s) : null));
        const target = button(menu, 'OnQuickGameButtonPressed');
        const rect = await game.canvasRect();
        const c = centre(target.rect);
        const at = harness.referenceToClient(rect, c.x, c.y);
        const cdp = await context.newCDPSession(page);
        const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
        // Held on Quick Game, then taken back by the system (a notification, a palm).
        await touch('touchStart', [{ x: at.x, y: at.y, id: 1 }]);
        await page.waitForTimeout(150);
        await touch('touchCancel', []);
        await page.waitForTimeout(1200);
        let scene = await game.dump();
        assert.equal(lobbyOpen(scene), false, 'the cancelled touch opened the lobby');
        assert.ok(mainMenu(scene));
        // Cancelled after sliding within the button, too.
        await touch('touchStart', [{ x: at.x, y: at.y, id: 2 }]);
        await touch('touchMove', [{ x: at.x + 3, y: at.y + 2, id: 2 }]);
        await touch('touchCancel', []);
        await page.waitForTimeout(1200);
        scene = await game.dump();
        assert.equal(lobbyOpen(scene), false, 'the cancelled touch opened the lobby');
        // No press is stuck: the next tap opens the lobby.
        await game.tapButton('OnQuickGameButtonPressed');
        await game.waitFor('the lobby', (s) => button(s, 'OnHowToPlayPressed') || button(s, 'OnPlayButtonPressed'));
        assert.deepEqual(game.problems(), []);
        await context.close();
    });

    test('back then forward shows the game, not the closed screen', async () => {
        const { context, page, game } = await open('?language=en&region=US');
        await game.waitFor('the main menu', mainMenu);
        // What the browser sends a page it keeps in its back-forward cache, and again when it
        // shows it as it was (headless Chromium loads this page again instead, see below).
        await page.evaluate(() => {
            window.dispatchEvent(new Event('beforeunload', { cancelable: true }));
            window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: true }));
            window.dispatchEvent(new PageTransitionEvent('pageshow', { persisted: true }));
        });
        await page.waitForTimeout(500);
        assert.equal(await game.state(), 'running', 'the game ended on the way into the back-forward cache');
        await game.waitFor('the main menu, kept', mainMenu);
        await page.evaluate(() => { window.twinsayTestMark = 'before'; });
        await page.goto(site.server.url + 'icons/twinsay.svg');
        await page.goBack();
        await page.waitForFunction(() => window.twinsay && window.twinsay.state !== 'loading', null, { timeout: 20000 });
        const after = await page.evaluate(() => ({
            state: window.twinsay.state,
            closedShown: !document.getElementById('closed').hidden,
            restored: window.twinsayTestMark === 'before',
        }));
        assert.equal(after.closedShown, false, 'the closed screen shows for a player who agreed');
        assert.equal(after.state, 'running');
        await game.waitForGame();
        await game.waitFor('the main menu again', mainMenu);
        // What the test saw: the page restored from the cache or loaded again.
        console.log(`# back-forward: ${after.restored ? 'restored from the back-forward cache' : 'loaded again'}`);
        await context.close();
    });

    // IndexedDB refusing writes as it does when the quota is full: each write's transaction
    // aborts with a QuotaExceededError, until `window.twinsayTestFull` goes false.
    function fullQuota() {
        window.twinsayTestFull = false;
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function (...args) {
            const request = put.apply(this, args);
            if (window.twinsayTestFull) {
                const t = this.transaction;
                setTimeout(() => { try { t.abort(); } catch (e) { /* over already */ } }, 0);
            }
            return request;
        };
    }

    test('a write-back that fails on a full quota ends, says so, and the next one stores once there is room', async () => {
        const { page, context, game } = await open('?language=en&region=US', { init: fullQuota });
        await game.waitFor('the main menu', mainMenu);
        await game.waitForStored(PLAYER_DATA);
        await page.evaluate(() => { window.twinsayTestFull = true; });
        await save(page, '/data/probe-full');
        const failed = Date.now() + 10000;
        while (!game.logs.some((l) => /^error: twinsay: storing the player data failed/.test(l))) {
            assert.ok(Date.now() < failed, `no failure said:\n${game.logs.join('\n')}`);
            await page.waitForTimeout(100);
        }
        assert.equal(await game.storedFile('/data/probe-full'), null);
        // Room again: the next save is stored, and the one that failed with it.
        await page.evaluate(() => { window.twinsayTestFull = false; });
        await save(page, '/data/probe-later');
        await game.waitForStored('/data/probe-later', { timeout: 10000 });
        await game.waitForStored('/data/probe-full', { timeout: 10000 });
        await context.close();
    });

    test('the site\'s storage cleared mid-game: the record is written again and later saves are kept', async () => {
        const { context, page, game } = await open('?language=en&region=US');
        await game.waitFor('the main menu', mainMenu);
        await game.waitForStored(PLAYER_DATA);
        const cdp = await context.newCDPSession(page);
        await cdp.send('Storage.clearDataForOrigin', { origin: new URL(site.server.url).origin, storageTypes: 'indexeddb' });
        // The record the game holds reaches the new database without another save.
        await game.waitForStored(PLAYER_DATA, { timeout: 10000 });
        await save(page, '/data/probe-after-clear');
        await game.waitForStored('/data/probe-after-clear', { timeout: 10000 });
        // A reload starts from it: the player is not new.
        await game.reload();
        const again = await game.waitFor('the main menu after the reload', (s) => (s.time >= 0.5 ? mainMenu(s) : null));
        assert.ok(again);
        await context.close();
    });

    test('a host that types the wasm application/octet-stream and sends a strict policy still runs the game', async () => {
        const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";
        const own = await harness.startServer(DIST, {
            types: { '.wasm': 'application/octet-stream' },
            headers: { 'Content-Security-Policy': policy },
        });
        try {
            const { context, page, game } = await open('?language=en&region=US', {
                on: own,
                init: () => {
                    window.violations = [];
                    document.addEventListener('securitypolicyviolation', (e) => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
                },
            });
            await game.waitFor('the main menu', mainMenu);
            assert.deepEqual(await game.canvasRect(), { left: 0, top: 0, width: 390, height: 844 });
            await game.tapButton('OnQuickGameButtonPressed');
            await game.waitFor('the lobby', lobbyOpen);
            assert.deepEqual(await page.evaluate(() => window.violations), []);
            assert.deepEqual(game.problems(), []);
            await context.close();
        } finally {
            await own.close();
        }
    });

    // Browsers that keep nothing: the game plays, and the page says so once.
    for (const [what, init] of [
        ['no IndexedDB', () => { Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => undefined }); }],
        ['IndexedDB that throws', () => {
            Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => { throw new DOMException('blocked', 'SecurityError'); } });
        }],
        ['IndexedDB that refuses to open', () => {
            IDBFactory.prototype.open = function () {
                const request = { error: new DOMException('refused', 'UnknownError') };
                setTimeout(() => request.onerror && request.onerror({ preventDefault() {} }), 0);
                return request;
            };
        }],
    ]) {
        test(`with ${what} the game plays and the page says once that nothing is kept`, async () => {
            const { context, page, game } = await open('?language=en&region=US', { init });
            const note = await page.evaluate(() => {
                const el = document.getElementById('storage-note');
                return { text: el.textContent, shown: !el.hidden };
            });
            assert.deepEqual(note, { text: 'This browser is not keeping your progress.', shown: true });
            await game.waitFor('the main menu', mainMenu);
            await game.tapButton('OnQuickGameButtonPressed');
            await game.waitFor('the lobby', lobbyOpen);
            await page.evaluate(() => window.twinsayPersist());
            assert.equal(game.logLines(/the player data is not kept/).length, 1, game.logs.join('\n'));
            await context.close();
        });
    }

    test('on a slow network the loading bar goes one way, from the first byte to the first frame', async () => {
        const slow = await harness.startServer(DIST, { bytesPerSecond: 256 * 1024 });
        try {
            const { context, page } = await open('?language=en&region=US', {
                on: slow,
                init: () => {
                    window.shownPercents = [];
                    // From the document's start: every change of the loading text, as it happens.
                    new MutationObserver(() => {
                        const text = document.getElementById('loading-text');
                        const m = text && /(\d+)%/.exec(text.textContent);
                        const last = window.shownPercents[window.shownPercents.length - 1];
                        if (m && Number(m[1]) !== last) window.shownPercents.push(Number(m[1]));
                    }).observe(document, { childList: true, characterData: true, subtree: true });
                },
            });
            const shown = await page.evaluate(() => window.shownPercents);
            assert.deepEqual(shown, [...shown].sort((x, y) => x - y), `the bar went back: ${shown}`);
            // The download shows as it goes. A loaded machine may hand the page its bytes in a
            // few large reads (one step from 0 to 70 was seen), so one step on the way counts.
            assert.ok(shown.filter((v) => v > 0 && v < 90).length >= 1, `no step on the way: ${shown}`);
            assert.equal(shown[shown.length - 1], 100);
            await context.close();
        } finally {
            await slow.close();
        }
    });

    test('a new version is offered on the menu, not over a panel, and taken by a tap', async () => {
        // The build as version test-a; later the same files as test-b, a new worker.
        const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'twinsay-update-'));
        const assemble = (version, out) => execFileSync(process.execPath, [path.join(__dirname, '..', 'tools', 'assemble.js'),
            '--from', DIST, '--out', out, '--version', version], { stdio: 'pipe' });
        const root = path.join(tmp, 'site');
        assemble('test-a', root);
        const own = await harness.startServer(root);
        try {
            const { context, page, game } = await open('?language=pl&region=US', { on: own });
            await game.waitFor('the main menu', mainMenu);
            await page.evaluate(() => navigator.serviceWorker.ready);
            const offer = () => page.evaluate(() => {
                const b = document.getElementById('update');
                return b.hidden ? null : b.textContent;
            });
            await page.waitForTimeout(600);
            assert.equal(await offer(), null, 'an update offered with none there');

            assemble('test-b', path.join(tmp, 'next'));
            for (const f of fs.readdirSync(path.join(tmp, 'next'))) {
                const from = path.join(tmp, 'next', f);
                if (fs.statSync(from).isFile()) fs.copyFileSync(from, path.join(root, f));
            }
            await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
            await page.waitForFunction(() => !document.getElementById('update').hidden, null, { timeout: 20000 });
            assert.equal(await offer(), 'Nowa wersja: dotknij, aby zaktualizować');
            // Not over a panel, nor in a round.
            await game.tapButton('OnQuickGameButtonPressed');
            await game.waitFor('the lobby', lobbyOpen);
            await page.waitForFunction(() => document.getElementById('update').hidden, null, { timeout: 5000 });
            await game.tapButton('OnBackButtonPressed');
            await page.waitForFunction(() => !document.getElementById('update').hidden, null, { timeout: 10000 });
            // The tap: the page loads again, every file from the new build.
            await Promise.all([page.waitForNavigation(), page.tap('#update')]);
            await game.waitForGame();
            await game.waitFor('the main menu again', mainMenu);
            assert.deepEqual(await page.evaluate(() => caches.keys()), ['twinsay-/-test-b']);
            assert.equal(await offer(), null);
            await context.close();
        } finally {
            await own.close();
            fs.rmSync(tmp, { recursive: true, force: true });
        }
    });

    test('the game\'s log reaches the console at its own levels', async () => {
        const { context, game } = await open('?language=en&region=US');
        await game.waitFor('the main menu', mainMenu);
        assert.deepEqual(game.logLines(/^warning: \[info\]/), []);
        assert.ok(game.logLines(/^info: \[info\] /).length > 10, game.logs.join('\n'));
        await context.close();
    });

    test('persistent storage is asked for once the player agrees, not at the first start', async () => {
        const { context, page, game } = await open('?language=pl&region=PL', {
            init: () => {
                window.persistAsked = 0;
                const storage = navigator.storage;
                storage.persisted = () => Promise.resolve(false);
                storage.persist = () => {
                    window.persistAsked++;
                    return Promise.resolve(true);
                };
            },
        });
        await game.waitFor('the consent panel', (s) => button(s, 'OnAgreeButtonPressed'));
        await page.waitForTimeout(1500);
        assert.equal(await page.evaluate(() => window.persistAsked), 0, 'asked before the player had anything to keep');
        await game.tapButton('OnAgreeButtonPressed');
        await page.waitForFunction(() => window.persistAsked > 0, null, { timeout: 10000 });
        await page.waitForTimeout(1500);
        assert.equal(await page.evaluate(() => window.persistAsked), 1);
        assert.equal(await page.evaluate(() => window.twinsay.persistent), true);
        await context.close();
    });

    test('a wide desktop window shows the game at full height with no seam beside it', async () => {
        const png = require('./png.js');
        const context = await site.browser.newContext({ viewport: { width: 1600, height: 900 } });
        const page = await context.newPage();
        const game = new harness.Game(page);
        await page.goto(site.server.url + '?language=en&region=US');
        await game.waitForGame();
        await game.waitFor('the main menu', (s) => (s.time >= 1.5 ? mainMenu(s) : null));
        const image = png.decodePng(await page.screenshot());
        const at = (x, y) => {
            const i = (y * image.width + x) * 4;
            return [image.data[i], image.data[i + 1], image.data[i + 2]];
        };
        // Where the portrait screen's edge is (900 px high: 415 px wide, in the middle), the
        // colours on both sides are the same background.
        const edge = Math.round((1600 - (900 * 1080) / 2340) / 2);
        for (const y of [20, 225, 450, 675, 880]) {
            const outside = at(edge - 4, y);
            const inside = at(edge + 4, y);
            const worst = Math.max(...outside.map((v, k) => Math.abs(v - inside[k])));
            assert.ok(worst <= 6, `a seam at y ${y}: ${outside} beside ${inside}`);
        }
        await context.close();
    });

    // Values the game's rules refuse are dropped by the page, by the same rules: the game
    // starts, in the browser's language. What the page passes, the game takes (it would say
    // "dropped" otherwise), and the page's own texts speak the game's language.
    for (const [query, strings, lang] of [
        ['?language=x1&region=US', ENGLISH, 'en'],
        ['?language=123&region=US', ENGLISH, 'en'],
        ['?language=a&region=US', ENGLISH, 'en'],
        ['?language=en&region=PL-1', ENGLISH, 'en'],
        ['?language=en&region=es_419', ENGLISH, 'en'],
        ['?language=en&region=ABCDEFGHI', ENGLISH, 'en'],
        ['?language=polski&region=US', ENGLISH, 'en'],
        ['?language=pl_PL&region=419', POLISH, 'pl'],
    ]) {
        test(`${query} starts the game, and the page and the game speak one language`, async () => {
            const { context, page, game } = await open(query);
            const menu = await game.waitFor('the main menu or the consent panel', (s) =>
                mainMenu(s) || (button(s, 'OnAgreeButtonPressed') ? s : null));
            assert.deepEqual(strings.mismatches(menu), []);
            assert.equal(await page.evaluate(() => document.documentElement.lang), lang);
            assert.deepEqual(game.logLines(/dropped --/), []);
            await context.close();
        });
    }
});
