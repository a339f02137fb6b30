// The phone journey in Firefox ESR (Gecko, as Firefox for Android), driven by puppeteer-core over
// WebDriver BiDi, and in WebKitGTK (WebKit, Safari's engine) driven by WebKitWebDriver over W3C
// WebDriver: consent, a round by touch, the record kept across a reload, an offline start, and
// the closed page after declining. Chromium runs the full suite (the other test files).
//
// What Firefox exercises here and what it does not: its WebAssembly, WebGL (Mesa's software
// renderer, on an Xvfb display), IndexedDB, service worker and Web Locks, and touches sent as
// WebDriver touch actions, which Firefox delivers as touch events when the viewport emulates a
// touch screen. Not exercised: a phone's real viewport and device pixels (a desktop window
// sized 390 x 844), the system's cancelled touches, and the DevTools-only cases (quota, the
// site's storage cleared), which run in Chromium.
//
// What WebKitGTK exercises: its WebAssembly, WebGL, IndexedDB, service worker and Web Locks, as
// Safari's engine has them. Not exercised: touch events (WebKitGTK turns WebDriver's touch
// actions into mouse events, which the game takes the same way), a phone's viewport (a window
// of at least 447 x 844), and the console (classic WebDriver has none: the page's state and the
// scene are what is checked).
//
// Needs TWINSAY_WEB_DIST; each engine is skipped, saying why, without its browser, driver, Xvfb
// or puppeteer-core.
'use strict';

const assert = require('node:assert/strict');
const { after, before, describe, test } = require('node:test');

const engines = require('./engines.js');
const harness = require('./harness.js');

const { button, find, present } = harness;
const { dist: DIST, skip: noBuild } = harness.realBuild();
const PLAYER_DATA = '/data/userPreferences.dat';
const POLISH = harness.readStrings('Polish');

const mainMenu = (scene) => !present(scene, 'RODO_Info') && button(scene, 'OnQuickGameButtonPressed') ? scene : null;

// The journey itself, for any engine: `open()` gives { page, game } with the game running.
async function playJourney(open, server, { countTouches }) {
    const { page, game } = await open();
    await page.evaluate(() => {
        window.inputSeen = { touchstart: 0, mousedown: 0 };
        for (const type of Object.keys(window.inputSeen)) document.addEventListener(type, () => { window.inputSeen[type]++; }, true);
    });
    await game.tapButton('OnAgreeButtonPressed', { timeout: 40000 });
    const menu = await game.waitFor('the main menu', mainMenu, { timeout: 40000 });
    assert.deepEqual(POLISH.mismatches(menu), []);

    await game.tapButton('OnQuickGameButtonPressed', { timeout: 40000 });
    await game.tapButton('OnHowToPlayPressed', { timeout: 40000 });
    await game.tapButton('OnOkButtonPressed', { timeout: 40000 });
    await game.waitFor('the lobby, Play open', (s) => !present(s, 'HowToPlayPanel') && button(s, 'OnPlayButtonPressed'), { timeout: 40000 });
    await game.tapButton('OnPlayButtonPressed', { timeout: 40000 });
    for (let n = 1; n <= 6; n++) {
        const handler = n % 3 ? 'JinxAnswerButtonPressed' : 'NoJinxAnswerButtonPressed';
        await game.waitFor(`question ${n}'s answers`, (s) => button(s, 'JinxAnswerButtonPressed') && button(s, 'NoJinxAnswerButtonPressed'), { timeout: 40000 });
        await game.tapButton(handler, { timeout: 40000 });
        await game.waitFor(`answer ${n} taken`, (s) => !button(s, handler), { timeout: 40000 });
    }
    await game.waitFor('the summary', (s) => button(s, 'OnBackToMenuButtonPressed'), { timeout: 40000 });
    await game.waitFor('the score counted up', (s) => harness.plainText(find(s, 'QuickGameSummary/Score/ScoreText').text) === '67%', { timeout: 20000 });
    await game.waitForStored(PLAYER_DATA, { timeout: 20000 });
    const seen = await page.evaluate(() => window.inputSeen);
    console.log(`# the taps came as ${JSON.stringify(seen)}`);
    if (countTouches) assert.ok(seen.touchstart >= 10, `the taps did not come as touches: ${JSON.stringify(seen)}`);
    else assert.ok(seen.touchstart + seen.mousedown >= 10, `the taps did not arrive: ${JSON.stringify(seen)}`);

    await game.reload();
    await game.waitForGame({ timeout: 60000 });
    const again = await game.waitFor('the menu after the reload', (s) => (s.time >= 0.5 ? mainMenu(s) : null), { timeout: 40000 });
    assert.equal(present(again, 'RODO_Info'), false, 'the consent panel came back');

    // Offline: the service worker starts the game.
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    server.offline(true);
    try {
        await game.reload();
        await game.waitForGame({ timeout: 60000 });
        await game.waitFor('the menu offline', (s) => (s.time >= 0.5 ? mainMenu(s) : null), { timeout: 40000 });
    } finally {
        server.offline(false);
    }
    assert.deepEqual(game.problems(), []);
}

async function declineJourney(open) {
    const { page, game } = await open();
    await game.tapButton('OnDisagreeButtonPressed', { timeout: 40000 });
    await page.waitForFunction(() => window.twinsay.state === 'closed', null, { timeout: 20000 });
    assert.equal(await page.evaluate(() => document.getElementById('closed-text').textContent), 'Gra została zamknięta, ponieważ nie wyrażono zgody.');
}

describe('the phone journey in Firefox ESR', { skip: noBuild || engines.firefoxMissing() }, () => {
    let xvfb;
    let browser;
    let server;

    before(async () => {
        xvfb = await engines.startXvfb();
        browser = await engines.launchFirefox(xvfb.display);
        server = await harness.startServer(DIST);
    });
    after(async () => {
        if (browser) await browser.close();
        if (server) await server.close();
        if (xvfb) xvfb.stop();
    });

    async function open(context, query) {
        const raw = await context.newPage();
        await raw.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
        const page = engines.asPlaywrightPage(raw);
        const game = new harness.Game(page);
        await page.goto(server.url + query);
        await game.waitForGame({ timeout: 60000 });
        return { page, game };
    }

    test('consent, a round by touch, a reload that remembers, and an offline start', async () => {
        const context = await browser.createBrowserContext();
        await playJourney(() => open(context, '?language=pl&region=PL'), server, { countTouches: true });
        await context.close();
    });

    test('declining consent leaves the closed page, in Polish', async () => {
        const context = await browser.createBrowserContext();
        await declineJourney(() => open(context, '?language=pl&region=PL'));
        await context.close();
    });
});

describe('the phone journey in WebKitGTK', { skip: noBuild || engines.webkitMissing() }, () => {
    let xvfb;
    let webkit;
    let server;
    const pages = [];

    before(async () => {
        xvfb = await engines.startXvfb();
        webkit = await engines.launchWebKit(xvfb.display);
        server = await harness.startServer(DIST);
    });
    after(async () => {
        if (webkit) webkit.stop();
        if (server) await server.close();
        if (xvfb) xvfb.stop();
    });

    async function open(query) {
        const page = await webkit.newPage();
        pages.push(page);
        const game = new harness.Game(page);
        await page.goto(server.url + query);
        await game.waitForGame({ timeout: 60000 });
        return { page, game };
    }

    // WebKitWebDriver runs one session at a time: each test ends its own.
    async function closeAll() {
        for (const page of pages.splice(0)) await page.close().catch(() => {});
    }

    test('consent, a round by taps, a reload that remembers, and an offline start', async () => {
        try {
            await playJourney(() => open('?language=pl&region=PL'), server, { countTouches: false });
        } finally {
            await closeAll();
        }
    });

    test('declining consent leaves the closed page, in Polish', async () => {
        try {
            await declineJourney(() => open('?language=pl&region=PL'));
        } finally {
            await closeAll();
        }
    });
});
