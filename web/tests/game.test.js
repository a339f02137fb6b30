// The real browser build on a phone profile: set TWINSAY_WEB_DIST to a folder made by
// web/tools/assemble.js (the linker's twinsay.js/.wasm/.data with the page). Without it these
// are skipped, saying so. Screenshots go to $TWINSAY_WEB_SHOTS when set.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');

const harness = require('./harness.js');

const DIST = process.env.TWINSAY_WEB_DIST;
let skip = false;
if (!DIST) skip = 'TWINSAY_WEB_DIST is not set (an assembled browser build: node web/tools/assemble.js)';
else if (!fs.existsSync(path.join(DIST, 'twinsay.wasm'))) skip = `${DIST} holds no twinsay.wasm`;

// Until the scene has an active, fully shown object whose path ends with `pathEnd` (panels
// fade in: a tap before that may hit nothing).
async function waitForObject(game, pathEnd, { timeout = 15000 } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
        const scene = await game.dump();
        const found = (scene.objects || []).find((o) => o.active && o.alpha >= 0.99 && o.path && o.path.endsWith(pathEnd));
        if (found) return found;
        if (Date.now() > end) throw new Error(`no shown object at ...${pathEnd} after ${timeout} ms`);
        await game.page.waitForTimeout(100);
    }
}

async function shot(game, name) {
    if (process.env.TWINSAY_WEB_SHOTS) await game.screenshot(path.join(process.env.TWINSAY_WEB_SHOTS, `${name}.png`));
}

describe('the browser build', { skip }, () => {
    let browser;
    let server;

    before(async () => {
        server = await harness.startServer(DIST);
        browser = await harness.launchChromium();
    });
    after(async () => {
        if (browser) await browser.close();
        if (server) await server.close();
    });

    async function open(query) {
        const context = await harness.phoneContext(browser);
        const page = await context.newPage();
        const game = new harness.Game(page);
        await page.goto(server.url + query);
        await game.waitForGame();
        return { context, page, game };
    }

    test('starts on a phone with the screen at its device pixels', async () => {
        const { context, game } = await open('?language=en&region=US');
        const scene = await game.dump();
        assert.deepEqual(scene.screen, [390 * 3, 844 * 3]);
        assert.ok(scene.objects.length > 0);
        await shot(game, 'start-en');
        await context.close();
    });

    test('declining consent closes the game onto the page, in its language', async () => {
        const { context, page, game } = await open('?language=pl&region=PL');
        await waitForObject(game, 'Buttons/DisagreeButton');
        await shot(game, 'consent-pl');
        await game.tapOn('Buttons/DisagreeButton');
        await page.waitForFunction(() => window.twinsay.state === 'closed', null, { timeout: 10000 });
        assert.equal(await page.textContent('#closed-text'), 'Gra została zamknięta, ponieważ nie wyrażono zgody.');
        await shot(game, 'closed-pl');
        await context.close();
    });

    test('consent given is still given after a reload', async () => {
        const { context, page, game } = await open('?language=en&region=PL');
        await waitForObject(game, 'Buttons/AgreeButton');
        await game.tapOn('Buttons/AgreeButton');
        await waitForObject(game, 'QuickGameButton');
        // The save reaches IndexedDB before the reload (the game calls twinsayPersist).
        await page.waitForTimeout(500);
        await page.reload();
        const again = new harness.Game(page);
        await again.waitForGame();
        await waitForObject(again, 'QuickGameButton');
        const scene = await again.dump();
        assert.ok(!scene.objects.some((o) => o.active && o.path && o.path.endsWith('Buttons/AgreeButton')), 'the consent panel came back');
        await context.close();
    });
});
