// The real browser build in the background and at the edges of the page: a hidden tab, a
// link to another site, the phone's vibration. Needs TWINSAY_WEB_DIST, like game.test.js.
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

// Before the game loads: a tab that can be hidden as a browser hides it (visibilitychange,
// and no animation frames until it is shown again), and a vibration motor that keeps what it
// was asked.
function pageHooks() {
    const realFrame = window.requestAnimationFrame.bind(window);
    const held = [];
    let hidden = false;
    // A frame asked for before the tab was hidden does not come either: the browser keeps
    // it until the tab is shown, and the hiding and the return then reach the game together.
    window.requestAnimationFrame = (callback) => realFrame((time) => (hidden ? held.push(callback) : callback(time)));
    window.twinsayTest = {
        vibrations: [],
        hide() {
            hidden = true;
            Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
            Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
            document.dispatchEvent(new Event('visibilitychange'));
        },
        show() {
            hidden = false;
            delete document.hidden;
            delete document.visibilityState;
            document.dispatchEvent(new Event('visibilitychange'));
            for (const callback of held.splice(0)) realFrame(callback);
        },
    };
    navigator.vibrate = (pattern) => {
        window.twinsayTest.vibrations.push(pattern);
        return true;
    };
}

// An object's alpha times its parents': panels fade in as a whole (a tap before the end of
// a fade may find nothing to press).
function shownAlpha(scene, object) {
    const alphas = new Map((scene.objects || []).map((o) => [o.path, o.alpha]));
    let alpha = 1;
    for (let p = object.path; p; p = p.includes('/') ? p.slice(0, p.lastIndexOf('/')) : '') alpha *= alphas.get(p) ?? 1;
    return alpha;
}

// The active object, fully shown, whose button is bound to a handler ending with `handler`.
function boundButton(scene, handler) {
    return (scene.objects || []).find((o) => {
        const button = o.active && shownAlpha(scene, o) >= 0.99 && o.components && o.components.UI_Button;
        return button && button.isInteractable !== false &&
            (button.OnButtonPressed || []).some((b) => b.endsWith(`.${handler}`));
    });
}

async function until(game, what, predicate, { timeout = 15000 } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
        const scene = await game.dump();
        const found = predicate(scene);
        if (found) return found;
        if (Date.now() > end) throw new Error(`${what}: not there after ${timeout} ms\n${game.logs.slice(-20).join('\n')}`);
        await game.page.waitForTimeout(100);
    }
}

// Every active object's alpha and place, to tell when the screen has come to rest.
function stillness(scene) {
    return JSON.stringify((scene.objects || []).filter((o) => o.active).map((o) => [o.path, o.alpha, o.rect]));
}

// Taps the button bound to `handler` once it is shown and the screen is at rest: a panel
// that is still fading out over it would take the tap.
async function tapHandler(game, handler, { atRest = true } = {}) {
    let last = '';
    const button = await until(game, `a button for ${handler}`, (scene) => {
        const now = stillness(scene);
        const rest = now === last;
        last = now;
        return (rest || !atRest) && boundButton(scene, handler);
    });
    await game.tapAt(button.rect.x + button.rect.width / 2, button.rect.y + button.rect.height / 2);
}

function countLogs(game, text) {
    return game.logs.filter((line) => line.includes(text)).length;
}

// From a fresh start in English outside the EU (no consent panel) to the first question.
async function toFirstQuestion(game) {
    await tapHandler(game, 'OnQuickGameButtonPressed');
    await tapHandler(game, 'OnHowToPlayPressed');
    await tapHandler(game, 'OnOkButtonPressed');
    await tapHandler(game, 'OnPlayButtonPressed');
    return until(game, 'the first question', (scene) =>
        scene.objects.find((o) => o.active && o.path.endsWith('QuickGame/Countdown') && o.text === '3' && shownAlpha(scene, o) > 0.5));
}

describe('the browser build in the background', { skip }, () => {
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
        await context.addInitScript(pageHooks);
        const page = await context.newPage();
        const game = new harness.Game(page);
        await page.goto(server.url + query);
        await game.waitForGame();
        return { context, page, game };
    }

    test('a hidden tab stops the round, and it goes on from the same moment on return', async () => {
        const { context, page, game } = await open('?language=en&region=US');
        await toFirstQuestion(game);
        const activations = countLogs(game, '[Analytics] activateApp');

        await page.evaluate(() => window.twinsayTest.hide());
        const hiddenAt = (await game.dump()).time;
        await page.waitForTimeout(1500);
        assert.equal((await game.dump()).time, hiddenAt, 'the game ran while its tab was hidden');

        await page.evaluate(() => window.twinsayTest.show());
        const shownAt = Date.now();
        await page.waitForTimeout(400);
        const resumed = (await game.dump()).time;
        const realSeconds = (Date.now() - shownAt) / 1000;
        // The game's clock moved by the time since the return (frames are not exact under
        // a loaded test machine, so within a quarter of a second), not by the time away.
        assert.ok(resumed > hiddenAt, 'the game did not go on after its return');
        assert.ok(resumed - hiddenAt <= realSeconds + 0.1,
            `the clock jumped: ${(resumed - hiddenAt).toFixed(3)} s of game in ${realSeconds.toFixed(3)} s`);
        assert.equal(countLogs(game, '[Analytics] activateApp'), activations + 1,
            'the analytics activation did not run once on return');

        // The round is still playable: the answer buttons come and take a tap.
        await tapHandler(game, 'JinxAnswerButtonPressed', { atRest: false });
        await until(game, 'the second question', (scene) =>
            scene.objects.find((o) => o.active && o.path.endsWith('QuickGame/QuestionNumber') && /2/.test(o.text || '')));
        await context.close();
    });

    test('the cues play through WebAudio from the first tap, and a match makes the phone vibrate', async () => {
        const { context, page, game } = await open('?language=en&region=US');
        assert.ok(game.logs.some((l) => /\[Sound\] \d+ sounds on emscripten/.test(l)), 'no sound in the browser');
        await toFirstQuestion(game);
        // SDL's audio context resumes on the first touch (browsers start audio only then).
        assert.equal(await page.evaluate(() => window.Module.SDL2.audioContext.state), 'running');
        await tapHandler(game, 'JinxAnswerButtonPressed', { atRest: false });
        await page.waitForFunction(() => window.twinsayTest.vibrations.length > 0, null, { timeout: 5000 });
        const pulses = await page.evaluate(() => window.twinsayTest.vibrations);
        assert.ok(pulses.every((p) => typeof p === 'number' && p > 0 && p <= 100), `pulses ${JSON.stringify(pulses)}`);

        await context.close();
    });

    test('a link opens in a new tab that has no handle on the game', async () => {
        const { context, page, game } = await open('?language=en&region=US');
        // No network here: any other site answers with a blank page of ours.
        await context.route((url) => !url.href.startsWith(server.url), (route) =>
            route.fulfill({ status: 200, contentType: 'text/html', body: '<title>elsewhere</title>' }));
        await tapHandler(game, 'OnOptionsButtonPressed');
        const opened = context.waitForEvent('page', { timeout: 10000 });
        await tapHandler(game, 'OnRateUsButtonPressed');
        const tab = await opened;
        await tab.waitForLoadState();
        assert.match(tab.url(), /^https:\/\//);
        assert.equal(await tab.evaluate(() => window.opener), null);
        assert.equal(await game.state(), 'running');
        await context.close();
    });
});
