// The real browser build for a keyboard and a screen reader: the page's mirror of the game's
// screen (its texts in a live region, its buttons as real buttons that press the game's), a
// round played through it, Escape and the phone's back, and axe-core's checks on the menu, a
// question and the summary. Needs TWINSAY_WEB_DIST, like game.test.js.
'use strict';

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');

const harness = require('./harness.js');

const { button, present } = harness;
const { dist: DIST, skip } = harness.realBuild();
const ENGLISH = harness.readStrings('English');
const POLISH = harness.readStrings('Polish');

let axeSource = null;
try {
    axeSource = require('node:fs').readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
} catch (e) {
    axeSource = null;
}

const mainMenu = (scene) => !present(scene, 'RODO_Info') && button(scene, 'OnQuickGameButtonPressed') ? scene : null;

// The mirror's buttons as the page shows them: label, and the game object each presses.
async function mirrorButtons(page) {
    return page.evaluate(() => Array.from(document.querySelectorAll('#mirror-buttons button'), (b) => ({ label: b.textContent, path: b.dataset.path })));
}

// Presses the game's button bound to `handler` through the mirror as a keyboard does (focus,
// Enter), once the mirror offers it; returns its label there.
async function pressMirror(page, game, handler, timeout = 30000) {
    const target = await game.waitFor(`the button for ${handler}`, (s) => button(s, handler), { timeout });
    const end = Date.now() + timeout;
    for (;;) {
        const label = await page.evaluate((path) => {
            const b = Array.from(document.querySelectorAll('#mirror-buttons button')).find((x) => x.dataset.path === path);
            if (!b) return null;
            b.focus();
            return document.activeElement === b ? b.textContent : null;
        }, target.path);
        if (label !== null) {
            await page.keyboard.press('Enter');
            return label;
        }
        if (Date.now() > end) throw new Error(`the mirror has no button for ${target.path}: ${JSON.stringify(await mirrorButtons(page))}`);
        await page.waitForTimeout(100);
    }
}

async function axeViolations(page) {
    await page.evaluate(axeSource);
    const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
    return result.violations
        .filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

describe('the browser build for a keyboard and a screen reader', { skip, concurrency: true }, () => {
    const site = harness.serveAndLaunch(DIST);

    async function open(query) {
        const context = await harness.phoneContext(site.browser);
        const page = await context.newPage();
        const game = new harness.Game(page);
        await page.goto(site.server.url + query);
        await game.waitForGame();
        return { context, page, game };
    }

    test('the lobby opens from the keyboard and a round plays by the mirror\'s buttons, in the game\'s language', async () => {
        const { context, page, game } = await open('?language=pl&region=PL');
        // Consent, in the game's words.
        assert.equal(await pressMirror(page, game, 'OnAgreeButtonPressed'), POLISH.text('Consent_Agree'));
        await game.waitFor('the main menu', mainMenu);
        // Tab from the page's start reaches the quick game's button; Enter opens the lobby.
        const quick = await game.waitFor('the quick game button', (s) => button(s, 'OnQuickGameButtonPressed'));
        await page.waitForFunction((path) => Array.from(document.querySelectorAll('#mirror-buttons button')).some((b) => b.dataset.path === path), quick.path);
        await page.evaluate(() => document.activeElement && document.activeElement.blur());
        let focused = null;
        for (let i = 0; i < 12 && focused !== quick.path; i++) {
            await page.keyboard.press('Tab');
            focused = await page.evaluate(() => (document.activeElement && document.activeElement.dataset ? document.activeElement.dataset.path || null : null));
        }
        assert.equal(focused, quick.path, 'Tab never reached the quick game\'s button');
        await page.keyboard.press('Enter');
        const lobby = await game.waitFor('the lobby', (s) => (button(s, 'OnHowToPlayPressed') || button(s, 'OnPlayButtonPressed') ? s : null));
        if (button(lobby, 'OnHowToPlayPressed')) {
            await pressMirror(page, game, 'OnHowToPlayPressed');
            await pressMirror(page, game, 'OnOkButtonPressed');
            await game.waitFor('the lobby, Play open', (s) => !present(s, 'HowToPlayPanel') && button(s, 'OnPlayButtonPressed'));
        }
        await pressMirror(page, game, 'OnPlayButtonPressed');
        // Six questions: the question and "say it" reach the live region; the answer by the
        // mirror's No and Jinx buttons.
        for (let n = 1; n <= 6; n++) {
            const handler = n % 2 ? 'JinxAnswerButtonPressed' : 'NoJinxAnswerButtonPressed';
            await game.waitFor(`question ${n}'s answers`, (s) => button(s, 'JinxAnswerButtonPressed') && button(s, 'NoJinxAnswerButtonPressed'), { timeout: 30000 });
            const question = harness.plainText(harness.find(await game.dump(), 'QuickGame/Question').text);
            await page.waitForFunction((q) => Array.from(document.querySelectorAll('#mirror-texts p')).some((p) => p.textContent === q), question, { timeout: 5000 });
            assert.equal(await pressMirror(page, game, handler), POLISH.text(handler === 'NoJinxAnswerButtonPressed' ? 'QuickGame_No' : 'QuickGame_Jinx'));
            await game.waitFor(`answer ${n} taken`, (s) => !button(s, handler));
        }
        // The summary's score counts up to its value.
        await game.waitFor('the summary', (s) => button(s, 'OnBackToMenuButtonPressed') ? s : null, { timeout: 30000 });
        const score = '50%';
        await game.waitFor('the score counted up', (s) => harness.plainText(harness.find(s, 'QuickGameSummary/Score/ScoreText').text) === score);
        await page.waitForFunction((t) => Array.from(document.querySelectorAll('#mirror-texts p')).some((p) => p.textContent === t), score, { timeout: 5000 });
        assert.equal(await page.getAttribute('#mirror-texts', 'aria-live'), 'polite');
        assert.deepEqual(game.problems(), []);
        await context.close();
    });

    test('Escape and the phone\'s back close the open panel and leave the round as Back does, and do nothing on the menu', async () => {
        const { context, page, game } = await open('?language=en&region=US');
        await game.waitFor('the main menu', (s) => (s.time >= 1 ? mainMenu(s) : null));
        // On the menu: nothing, and the page stays.
        await page.keyboard.press('Escape');
        await page.goBack({ timeout: 2000 }).catch(() => {});
        await page.waitForTimeout(800);
        assert.equal(await game.state(), 'running');
        assert.ok(mainMenu(await game.dump()), 'the menu is gone');
        assert.equal(new URL(page.url()).pathname, '/');
        // The lobby: Escape closes it.
        await game.tapButton('OnQuickGameButtonPressed');
        await game.waitFor('the lobby', (s) => button(s, 'OnBackButtonPressed'));
        await page.keyboard.press('Escape');
        await game.waitFor('the menu again', (s) => !present(s, 'QuickGamePanel') && mainMenu(s) ? s : null);
        // Again, closed by the back button.
        await game.tapButton('OnQuickGameButtonPressed');
        await game.waitFor('the lobby', (s) => button(s, 'OnBackButtonPressed'));
        await page.goBack({ timeout: 2000 }).catch(() => {});
        await game.waitFor('the menu after back', (s) => !present(s, 'QuickGamePanel') && mainMenu(s) ? s : null);
        // In a round: Escape leaves it for the lobby, as the round's Back does.
        for (const handler of ['OnQuickGameButtonPressed', 'OnHowToPlayPressed', 'OnOkButtonPressed']) await game.tapButton(handler);
        await game.waitFor('the lobby again', (s) => !present(s, 'HowToPlayPanel') && button(s, 'OnPlayButtonPressed'));
        await game.tapButton('OnPlayButtonPressed');
        await game.waitFor('the round, its Back ready', (s) => present(s, 'QuickGamePanel/Panel/QuickGame') && button(s, 'QuickGameUI.OnBackButtonPressed'));
        await page.keyboard.press('Escape');
        await game.waitFor('the lobby after leaving the round', (s) => !present(s, 'QuickGamePanel/Panel/QuickGame') && button(s, 'OnPlayButtonPressed'));
        assert.equal(await game.state(), 'running');
        assert.deepEqual(game.problems(), []);
        await context.close();
    });

    test('axe finds nothing serious on the menu, a question and the summary', { skip: axeSource ? false : 'axe-core is missing: npm ci in web/' }, async () => {
        const { context, page, game } = await open('?language=en&region=US');
        await game.waitFor('the main menu', (s) => (s.time >= 1 ? mainMenu(s) : null));
        await page.waitForTimeout(600);
        assert.deepEqual(await axeViolations(page), [], 'the menu');
        for (const handler of ['OnQuickGameButtonPressed', 'OnHowToPlayPressed', 'OnOkButtonPressed']) await game.tapButton(handler);
        await game.waitFor('the lobby again', (s) => !present(s, 'HowToPlayPanel') && button(s, 'OnPlayButtonPressed'));
        await game.tapButton('OnPlayButtonPressed');
        for (let n = 1; n <= 6; n++) {
            await game.waitFor(`question ${n}'s answers`, (s) => button(s, 'JinxAnswerButtonPressed') && button(s, 'NoJinxAnswerButtonPressed'), { timeout: 30000 });
            if (n === 1) {
                await page.waitForTimeout(600);
                assert.deepEqual(await axeViolations(page), [], 'a question');
            }
            await game.tapButton('JinxAnswerButtonPressed');
            await game.waitFor(`answer ${n} taken`, (s) => !button(s, 'JinxAnswerButtonPressed'));
        }
        await game.waitFor('the summary', (s) => button(s, 'OnBackToMenuButtonPressed'), { timeout: 30000 });
        await page.waitForTimeout(600);
        assert.deepEqual(await axeViolations(page), [], 'the summary');
        await context.close();
    });
});
