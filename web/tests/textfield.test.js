// Typing into the game's text field in the browser: the page's helpers without a browser, then
// the real build (TWINSAY_WEB_DIST, see game.test.js) on the phone profile, where the field of
// the demo template (assets/templates/TextFieldDemo.json, shown through
// window.twinsay.showTextFieldDemo()) gets an HTML input over it and the typing goes through
// that input, as a phone's keyboard types.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { describe, test } = require('node:test');

const boot = require('../page/boot.js');
const harness = require('./harness.js');

const { find } = harness;
const { dist: DIST, skip } = harness.realBuild();

// --- Without a browser ------------------------------------------------------------------------

test('offsets go between the input\'s UTF-16 and the game\'s UTF-8 without splitting a character', () => {
    const text = 'Zażółć 😀ę';
    // [UTF-16 index, UTF-8 bytes before it]
    const cases = [[0, 0], [1, 1], [3, 4], [6, 10], [7, 11], [9, 15], [10, 17]];
    for (const [index, bytes] of cases) {
        assert.equal(boot.utf8Offset(text, index), bytes, `utf8Offset at ${index}`);
        assert.equal(boot.utf16Index(text, bytes), index, `utf16Index at ${bytes}`);
    }
    // A byte count inside a character stops before it; beyond the end is the end.
    assert.equal(boot.utf16Index(text, 3), 2);
    assert.equal(boot.utf16Index(text, 13), 7, 'inside the emoji');
    assert.equal(boot.utf16Index(text, 1000), text.length);
    assert.equal(boot.utf8Offset(text, 1000), 17);
});

test('a composition is taken out of the input\'s value, where it began or where it is found', () => {
    assert.deepEqual(boot.splitComposition('Ala zaż', 4, 'zaż'), { committed: 'Ala ', at: 4 });
    assert.deepEqual(boot.splitComposition('zaż ma kota', 0, 'zaż'), { committed: ' ma kota', at: 0 });
    // The IME moved it: found by its text.
    assert.deepEqual(boot.splitComposition('Ala ma kot', 2, 'kot'), { committed: 'Ala ma ', at: 7 });
    assert.deepEqual(boot.splitComposition('Ala', 3, ''), { committed: 'Ala', at: 3 });
    assert.deepEqual(boot.splitComposition('Ala', 1, 'xyz'), { committed: 'Ala', at: 1 });
});

test('the page is lifted just enough for the field to clear the keyboard, never its top out of view', () => {
    const cases = [
        // [fieldTop, fieldBottom, viewTop, viewBottom, margin, lift]
        [300, 350, 0, 844, 12, 0], // no keyboard
        [300, 350, 0, 400, 12, 0], // above the keyboard already
        [300, 350, 0, 340, 12, 22], // just covered
        [600, 660, 0, 400, 12, 272],
        [100, 700, 0, 400, 12, 88], // taller than the room: its top stays in view
        [300, 350, 50, 340, 12, 22], // the visual viewport panned down by 50
    ];
    for (const [top, bottom, viewTop, viewBottom, margin, lift] of cases) {
        assert.equal(boot.keyboardLift(top, bottom, viewTop, viewBottom, margin), lift, `${top}-${bottom} in ${viewTop}-${viewBottom}`);
    }
});

// --- In the real build ------------------------------------------------------------------------

const FIELD = 'TextFieldDemo/Field';

async function shot(game, name) {
    if (process.env.TWINSAY_WEB_SHOTS) await game.screenshot(path.join(process.env.TWINSAY_WEB_SHOTS, `${name}.png`));
}

function fieldState(scene) {
    const o = find(scene, FIELD);
    return o && o.components.TextField;
}

describe('typing into a text field on a phone', { skip }, () => {
    const site = harness.serveAndLaunch(DIST);

    async function openField() {
        const context = await harness.phoneContext(site.browser);
        const page = await context.newPage();
        const game = new harness.Game(page);
        await page.goto(site.server.url + '?language=pl&region=PL');
        await game.waitForGame();
        await page.evaluate(() => window.twinsay.showTextFieldDemo());
        await game.waitFor('the demo field', (s) => find(s, FIELD));
        return { context, page, game };
    }

    // The input over the field once it has the focus, with where it is and what it holds.
    async function inputState(page) {
        return page.evaluate(() => {
            const el = document.getElementById('twinsay-text-input');
            if (!el) return null;
            const r = el.getBoundingClientRect();
            return {
                focused: document.activeElement === el,
                value: el.value,
                selection: [el.selectionStart, el.selectionEnd],
                rect: { left: r.left, top: r.top, width: r.width, height: r.height },
                fontSize: parseFloat(getComputedStyle(el).fontSize),
                scroll: [window.scrollX, window.scrollY],
                zoom: window.visualViewport ? window.visualViewport.scale : 1,
                stage: document.getElementById('stage').style.transform,
            };
        });
    }

    async function waitForInput(page, what, condition) {
        const end = Date.now() + 10000;
        for (;;) {
            const state = await inputState(page);
            if (condition(state)) return state;
            if (Date.now() > end) throw new Error(`no ${what}; the input: ${JSON.stringify(state)}`);
            await page.waitForTimeout(40);
        }
    }

    // Where a rectangle of the dump (reference units) is in CSS pixels.
    async function clientRect(game, rect) {
        const canvas = await game.canvasRect();
        const a = harness.referenceToClient(canvas, rect.x, rect.y);
        const b = harness.referenceToClient(canvas, rect.x + rect.width, rect.y + rect.height);
        return { left: a.x, top: a.y, width: b.x - a.x, height: b.y - a.y };
    }

    test('Polish with diacritics and an emoji typed through the HTML input: the emoji is refused, the rest goes in', async () => {
        const { context, page, game } = await openField();
        await game.tapOn(FIELD);
        const opened = await waitForInput(page, 'focused input', (s) => s && s.focused);
        // Over the field, with text large enough that the phone does not zoom in.
        const field = await clientRect(game, find(await game.dump(), FIELD).rect);
        for (const k of ['left', 'top', 'width', 'height']) {
            assert.ok(Math.abs(opened.rect[k] - field[k]) < 2, `the input's ${k} ${opened.rect[k]}, the field's ${field[k]}`);
        }
        assert.ok(opened.fontSize >= 16, `font-size ${opened.fontSize}`);

        await page.keyboard.type('Zażółć gęślą jaźń');
        await game.waitFor('the typed text in the field', (s) => fieldState(s).text === 'Zażółć gęślą jaźń');
        await page.keyboard.insertText(' 😀!');
        const refused = await game.waitFor('the emoji refused', (s) => (fieldState(s).text.endsWith('!') ? s : null));
        assert.equal(fieldState(refused).text, 'Zażółć gęślą jaźń !');
        assert.equal(fieldState(refused).lastRefusal, "the game's font has no U+1F600");
        assert.equal(fieldState(refused).lastRefusalKind, 'NoGlyph');
        assert.equal(find(refused, FIELD + '/Text').text, 'Zażółć gęślą jaźń !', 'the game draws what it took');
        // The input is given the game's value back, the caret after the "!".
        const after = await waitForInput(page, 'the input without the emoji', (s) => s.value === 'Zażółć gęślą jaźń !');
        assert.deepEqual(after.selection, [19, 19]);
        await shot(game, 'phone-text-field');

        // A tap in the field goes through the input to the game, which puts the caret by the
        // text it drew and tells the input; the input keeps the focus and the keyboard.
        const r = find(refused, FIELD).rect;
        await page.evaluate(() => {
            window.blurs = 0;
            document.getElementById('twinsay-text-input').addEventListener('blur', () => window.blurs++);
        });
        await game.tapAt(r.x + 45, r.y + r.height / 2);
        const moved = await waitForInput(page, 'the caret at the start', (s) => s.selection[0] === 0);
        assert.ok(moved.focused, 'the input lost the focus to the tap');
        assert.deepEqual(moved.selection, [0, 0]);
        assert.equal(await page.evaluate(() => window.blurs), 0, 'the keyboard would have closed and opened again');

        // A selection made in the input is replaced by what is typed next.
        await page.evaluate(() => document.getElementById('twinsay-text-input').setSelectionRange(0, 6));
        await page.keyboard.type('Ćma');
        await game.waitFor('the selection replaced', (s) => fieldState(s).text === 'Ćma gęślą jaźń !');
        await page.keyboard.press('Backspace');
        await game.waitFor('a backspace', (s) => fieldState(s).text === 'Ćm gęślą jaźń !');

        // The page never scrolled or zoomed.
        const still = await inputState(page);
        assert.deepEqual(still.scroll, [0, 0]);
        assert.equal(still.zoom, 1);

        // Enter closes the input; the value stays.
        await page.keyboard.press('Enter');
        await waitForInput(page, 'the input gone', (s) => s === null);
        assert.equal(fieldState(await game.dump()).text, 'Ćm gęślą jaźń !');
        assert.deepEqual(game.problems(), []);
        await context.close();
    });

    test('an IME\'s composition shows in the field but is not its value until committed', async () => {
        const { context, page, game } = await openField();
        await game.tapOn(FIELD);
        await waitForInput(page, 'focused input', (s) => s && s.focused);
        await page.keyboard.type('Ala ');
        await game.waitFor('the typed text', (s) => fieldState(s).text === 'Ala ');
        const cdp = await context.newCDPSession(page);
        await cdp.send('Input.imeSetComposition', { text: 'kot', selectionStart: 3, selectionEnd: 3 });
        const composing = await game.waitFor('the composition shown', (s) => (find(s, FIELD + '/Text').text === 'Ala kot' ? s : null));
        assert.equal(fieldState(composing).text, 'Ala ', 'composed text is not the value yet');
        await cdp.send('Input.insertText', { text: 'kota' });
        await game.waitFor('the composition committed', (s) => fieldState(s).text === 'Ala kota');
        await context.close();
    });

    test('the field stays above the keyboard, and a tap outside closes the input', async () => {
        const { context, page, game } = await openField();
        await game.tapOn(FIELD);
        const opened = await waitForInput(page, 'focused input', (s) => s && s.focused);
        // A keyboard that leaves the top 300 CSS pixels: the visual viewport shrinks (headless
        // Chromium opens no keyboard, so the page's visualViewport says so itself).
        const fieldBottom = opened.rect.top + opened.rect.height;
        assert.ok(fieldBottom > 300, 'the field is low enough for the test');
        await page.evaluate(() => {
            Object.defineProperty(window.visualViewport, 'height', { configurable: true, get: () => 300 });
            window.visualViewport.dispatchEvent(new Event('resize'));
        });
        const lifted = await waitForInput(page, 'the stage lifted', (s) => s.stage !== '');
        assert.ok(lifted.rect.top + lifted.rect.height <= 300 - 11, `the input ends at ${lifted.rect.top + lifted.rect.height}`);
        assert.ok(lifted.rect.top >= 0);
        assert.deepEqual(lifted.scroll, [0, 0]);
        await shot(game, 'phone-text-field-lifted');
        // Typing goes on into the lifted field, and a tap where it is now shown is a tap in it.
        await page.keyboard.type('żółw');
        await game.waitFor('typing in the lifted field', (s) => fieldState(s).text === 'żółw');
        await page.touchscreen.tap(lifted.rect.left + 8, lifted.rect.top + lifted.rect.height / 2);
        await page.waitForTimeout(300);
        const tapped = await inputState(page);
        assert.ok(tapped && tapped.focused, 'a tap on the lifted field closed it');
        assert.deepEqual(tapped.selection, [0, 0], 'the caret went to where the tap was');

        // A tap on the shade, outside the field: the game blurs it and the input goes.
        const canvas = await game.canvasRect();
        await page.touchscreen.tap(canvas.left + canvas.width / 2, canvas.top + canvas.height * 0.9 - 80);
        await waitForInput(page, 'the input gone', (s) => s === null);
        assert.equal(await page.evaluate(() => document.getElementById('stage').style.transform), '', 'the stage is down again');
        assert.equal(fieldState(await game.dump()).text, 'żółw');
        await context.close();
    });

    test('the focus moving from one field to another keeps the input, and with it the keyboard', async () => {
        const { context, page, game } = await openField();
        await game.tapOn(FIELD);
        await waitForInput(page, 'focused input', (s) => s && s.focused);
        // What the game does in one frame when another field is tapped: stop, then start.
        const moved = await page.evaluate(() => new Promise((done) => {
            const before = document.getElementById('twinsay-text-input');
            let blurs = 0;
            before.addEventListener('blur', () => blurs++);
            window.twinsayTextInput.stop();
            window.twinsayTextInput.start(30, 40, 600, 120, 'Drugie', 6, 6);
            setTimeout(() => {
                const now = document.getElementById('twinsay-text-input');
                done({ same: now === before, blurs, focused: document.activeElement === now, value: now && now.value });
            }, 100);
        }));
        assert.deepEqual(moved, { same: true, blurs: 0, focused: true, value: 'Drugie' });
        await context.close();
    });
});
