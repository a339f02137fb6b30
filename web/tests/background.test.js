// The real browser build in the background and at the edges of the page: a hidden tab, a
// link to another site, the phone's vibration. Needs TWINSAY_WEB_DIST, like game.test.js.
'use strict';

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');

const audio = require('./audio.js');
const harness = require('./harness.js');

const { dist: DIST, skip } = harness.realBuild();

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

function countLogs(game, text) {
    return game.logs.filter((line) => line.includes(text)).length;
}

// From a fresh start in English outside the EU (no consent panel) to the first question.
async function toFirstQuestion(game) {
    for (const handler of ['OnQuickGameButtonPressed', 'OnHowToPlayPressed', 'OnOkButtonPressed'])
        await game.tapButton(handler);
    // Play takes taps once how-to-play has gone: while it fades out it takes them itself.
    await game.waitFor('the lobby again', (s) => !harness.present(s, 'HowToPlayPanel') && harness.button(s, 'OnPlayButtonPressed'));
    await game.tapButton('OnPlayButtonPressed');
    return game.waitFor('the first question\'s countdown', (scene) => {
        const countdown = harness.shown(scene, 'QuickGame/Countdown');
        return countdown && countdown.text === '3' ? countdown : null;
    });
}

describe('the browser build in the background', { skip }, () => {
    const site = harness.serveAndLaunch(DIST);

    async function open(query) {
        const context = await harness.phoneContext(site.browser);
        await context.addInitScript(pageHooks);
        await context.addInitScript(audio.hooks);
        const page = await context.newPage();
        const game = new harness.Game(page);
        await page.goto(site.server.url + query);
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
        await game.tapButton('JinxAnswerButtonPressed');
        await game.waitFor('the second question', (scene) =>
            scene.objects.find((o) => o.active && o.path.endsWith('QuickGame/QuestionNumber') && /2/.test(o.text || '')));
        await context.close();
    });

    test('the cues play through Web Audio from the first tap, with no mixing on the page, and a match makes the phone vibrate', async () => {
        const { context, page, game } = await open('?language=en&region=US');
        // The audio context opens in a frame after the first, and the page's console lines
        // reach the test a moment after they are written: on a busy machine the line may come
        // after the game has shown its first frame.
        const soundLine = () => game.logs.some((l) => /\[Sound\] 8 sounds on Web Audio at \d+ Hz/.test(l));
        for (const until = Date.now() + 5000; !soundLine() && Date.now() < until;)
            await new Promise((resolve) => setTimeout(resolve, 50));
        assert.ok(soundLine(), `no sound in the browser:\n${game.logs.join('\n')}`);

        // Every cue decoded, over the first frames, into a buffer of its file's own rate,
        // channels and length, and not silent.
        await page.waitForFunction(() => window.Module.twinsayAudio.cues.filter(Boolean).length === 8, null, { timeout: 10000 });
        for (const cue of await audio.cueBuffers(page)) {
            assert.deepEqual({ name: cue.name, rate: cue.rate, channels: cue.channels, frames: cue.frames },
                { name: cue.name, ...audio.oggHeader(cue.name) });
            assert.ok(cue.peak > 0.05 && cue.peak <= 1, `${cue.name}: peak ${cue.peak}`);
        }

        await toFirstQuestion(game);
        // The context resumes on the first touch (browsers start audio only then), and the
        // taps' clicks sound.
        let seen = await audio.seen(page);
        assert.equal(seen.state, 'running');
        assert.ok(seen.started.some((s) => s.cue === 'click'), `no click from the taps: ${JSON.stringify(seen.started)}`);

        await game.tapButton('JinxAnswerButtonPressed');
        await page.waitForFunction(() => window.twinsayTest.vibrations.length > 0, null, { timeout: 5000 });
        const pulses = await page.evaluate(() => window.twinsayTest.vibrations);
        assert.ok(pulses.every((p) => typeof p === 'number' && p > 0 && p <= 100), `pulses ${JSON.stringify(pulses)}`);

        await audio.waitForStart(page, 'match');
        seen = await audio.seen(page);
        // Each cue at the desktop's level, through a gain of its own, to the speakers: the
        // browser mixes them, and no ScriptProcessorNode mixes on the page's main thread.
        for (const s of seen.started) {
            assert.deepEqual({ cue: s.cue, gain: s.gain, toSpeakers: s.toSpeakers },
                { cue: s.cue, gain: audio.CUE_GAIN, toSpeakers: true });
        }
        assert.equal(seen.scriptProcessors, 0, 'a ScriptProcessorNode was made');
        assert.equal(seen.sdlAudio, false, 'SDL\'s audio was opened');
        assert.deepEqual(game.problems(), []);

        await context.close();
    });

    test('a link opens in a new tab that has no handle on the game', async () => {
        const { context, page, game } = await open('?language=en&region=US');
        // No network here: any other site answers with a blank page of ours.
        await context.route((url) => !url.href.startsWith(site.server.url), (route) =>
            route.fulfill({ status: 200, contentType: 'text/html', body: '<title>elsewhere</title>' }));
        await game.tapButton('OnOptionsButtonPressed');
        const opened = context.waitForEvent('page', { timeout: 10000 });
        await game.tapButton('OnRateUsButtonPressed');
        const tab = await opened;
        await tab.waitForLoadState();
        assert.match(tab.url(), /^https:\/\//);
        assert.equal(await tab.evaluate(() => window.opener), null);
        assert.equal(await game.state(), 'running');
        await context.close();
    });
});
