// The player data in the browser: the desktop's file, byte for byte, in IndexedDB, and a
// damaged one kept aside as the desktop keeps it. Needs TWINSAY_WEB_DIST; the comparison with
// the desktop also needs TWINSAY_NATIVE_BIN (the desktop binary).
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { describe, test } = require('node:test');

const harness = require('./harness.js');

const { dist: DIST, skip } = harness.realBuild();
const NATIVE = process.env.TWINSAY_NATIVE_BIN;

const FILE = '/data/userPreferences.dat';

// The folder /data as the game sees it, file names and contents (Base64 for the bytes).
async function dataFolder(page) {
    return page.evaluate(() => {
        const FS = window.Module.FS;
        const files = {};
        for (const name of FS.readdir('/data')) {
            if (name === '.' || name === '..') continue;
            const where = `/data/${name}`;
            if (FS.isFile(FS.stat(where).mode)) files[name] = btoa(String.fromCharCode(...FS.readFile(where)));
        }
        return files;
    });
}

// Until the page has written /data back to IndexedDB (it does after every save).
async function writtenBack(page) {
    await page.evaluate(() => new Promise((resolve, reject) =>
        window.Module.FS.syncfs(false, (err) => (err ? reject(err) : resolve()))));
}

describe('the player data in the browser', { skip }, () => {
    const site = harness.serveAndLaunch(DIST);

    async function open(context, query) {
        const page = await context.newPage();
        const game = new harness.Game(page);
        await page.goto(site.server.url + query);
        await game.waitForGame();
        return { page, game };
    }

    test('a first start writes the same file as the desktop, byte for byte',
        { skip: NATIVE && fs.existsSync(NATIVE) ? false : 'TWINSAY_NATIVE_BIN is not set to the desktop binary' },
        async () => {
            const context = await harness.phoneContext(site.browser);
            const { page } = await open(context, '?language=en&region=US');
            await page.waitForFunction((file) => window.Module.FS.analyzePath(file).exists, FILE);
            const web = Buffer.from((await dataFolder(page))['userPreferences.dat'], 'base64');
            await context.close();

            const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'twinsay-data-'));
            try {
                execFileSync(NATIVE, ['--headless', '--data-dir', folder, '--language', 'en', '--region', 'US', '--quit-after', '0.5'],
                    { stdio: 'ignore', timeout: 20000 });
                const desktop = fs.readFileSync(path.join(folder, 'userPreferences.dat'));
                assert.ok(desktop.length > 0);
                assert.equal(web.toString('latin1'), desktop.toString('latin1'));
            } finally {
                fs.rmSync(folder, { recursive: true, force: true });
            }
        });

    test('a damaged file is kept aside at the next start, and the game starts afresh', async () => {
        const context = await harness.phoneContext(site.browser);
        const first = await open(context, '?language=pl&region=PL');
        await first.page.waitForFunction((file) => window.Module.FS.analyzePath(file).exists, FILE);
        // Damage it where the browser keeps it: in /data, written back to IndexedDB.
        await first.page.evaluate((file) => window.Module.FS.writeFile(file, 'not a record'), FILE);
        await writtenBack(first.page);
        await first.page.close();

        const again = await open(context, '?language=pl&region=PL');
        await again.page.waitForFunction(() => window.Module.FS.analyzePath('/data/userPreferences.dat.unreadable-1').exists);
        const files = await dataFolder(again.page);
        assert.equal(Buffer.from(files['userPreferences.dat.unreadable-1'], 'base64').toString(), 'not a record');
        assert.ok(files['userPreferences.dat'], 'no fresh record was written');
        assert.ok(again.game.logs.some((l) => l.includes('unreadable')), 'the log does not say why');
        // A fresh record: the consent panel asks again.
        const scene = await again.game.dump();
        assert.ok(scene.objects.some((o) => o.active && o.path.endsWith('Buttons/AgreeButton')), 'no consent panel');
        // What the game kept aside stays in IndexedDB across the next start too.
        await again.page.close();
        const third = await open(context, '?language=pl&region=PL');
        assert.ok((await dataFolder(third.page))['userPreferences.dat.unreadable-1']);
        await context.close();
    });

    // What a damaged store holds, written into IndexedDB on the site's origin before the game
    // is loaded: IDBFS's database "/data" (its store FILE_DATA, keyed by path, with an index
    // "timestamp") at `version`, with `entries` ({ path: { mode, contents } }).
    async function seed(context, { version = 21, entries = {} }) {
        const page = await context.newPage();
        await page.goto(site.server.url + 'icons/twinsay.svg');
        await page.evaluate(([v, list]) => new Promise((resolve, reject) => {
            const open = indexedDB.open('/data', v);
            open.onupgradeneeded = () => {
                const store = open.result.createObjectStore('FILE_DATA');
                store.createIndex('timestamp', 'timestamp', { unique: false });
            };
            open.onerror = () => reject(open.error);
            open.onsuccess = () => {
                const db = open.result;
                const t = db.transaction('FILE_DATA', 'readwrite');
                for (const [key, e] of Object.entries(list)) {
                    const entry = { timestamp: new Date(), mode: e.mode };
                    if (e.contents !== undefined) entry.contents = new TextEncoder().encode(e.contents);
                    t.objectStore('FILE_DATA').put(entry, key);
                }
                t.oncomplete = () => { db.close(); resolve(); };
                t.onerror = () => reject(t.error);
            };
        }), [version, entries]);
        await page.close();
    }

    // Each damage: kept aside as the desktop keeps an unreadable file, a fresh start (the
    // consent panel), and saves that work (consent given is still given after a reload).
    for (const [what, store, keptAside] of [
        ['a record shaped as a folder', { entries: { '/data/userPreferences.dat': { mode: 0o40777 }, '/data/userPreferences.dat/x': { mode: 0o100666, contents: 'x' } } },
            async (page) => page.evaluate(() => window.Module.FS.isDir(window.Module.FS.stat('/data/userPreferences.dat.unreadable-1').mode))],
        ['a record of mode 0', { entries: { '/data/userPreferences.dat': { mode: 0, contents: 'old bytes' } } },
            async (page) => (await dataFolder(page))['userPreferences.dat.unreadable-1'] === btoa('old bytes')],
        ['a database of a later version', { version: 22, entries: { '/data/userPreferences.dat': { mode: 0o100666, contents: 'later' } } },
            async (page) => page.evaluate(async () => (await indexedDB.databases()).some((d) => d.name === '/data.unreadable-1'))],
    ]) {
        test(`${what} is kept aside, the game starts afresh, and saves work`, async () => {
            const context = await harness.phoneContext(site.browser);
            await seed(context, store);
            const first = await open(context, '?language=pl&region=PL');
            await first.game.waitFor('the consent panel', (s) => harness.button(s, 'OnAgreeButtonPressed'));
            assert.equal(await keptAside(first.page), true, `not kept aside:\n${first.game.logs.join('\n')}`);
            assert.ok(first.game.logs.some((l) => /kept aside/.test(l)), 'the console does not say what was kept aside');
            await first.game.tapButton('OnAgreeButtonPressed');
            await first.game.waitFor('the main menu', (s) => !harness.present(s, 'RODO_Info') && harness.button(s, 'OnQuickGameButtonPressed'));
            await first.game.waitForStored(FILE);
            await first.page.close();
            const again = await open(context, '?language=pl&region=PL');
            const menu = await again.game.waitFor('the main menu', (s) => (s.time >= 0.5 && harness.button(s, 'OnQuickGameButtonPressed') ? s : null));
            assert.equal(harness.present(menu, 'RODO_Info'), false, 'the consent panel came back');
            await context.close();
        });
    }
});
