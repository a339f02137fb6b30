// The real browser build on a phone profile (390 x 844 CSS pixels at 3x, touch): set
// TWINSAY_WEB_DIST to a folder made by web/tools/assemble.js (the linker's twinsay.js/.wasm/.data
// with the page). Without it these are skipped, saying so. Every tap is a finger's, at the
// centre of the rectangle that window.twinsay.dump() gives for what is tapped.
//
// TWINSAY_NATIVE_BIN names the desktop build (build/twinsay): the screenshots are compared with
// its headless ones, and the desktop reads the phone's saved player data. Without it those
// parts are skipped, saying so.
//
// Screenshots go to $TWINSAY_WEB_SHOTS when set; phone-menu.png and phone-question.png there
// are the README's (docs/screenshots/), desktop-menu.png and desktop-question.png the desktop's
// of the same moments.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { describe, test } = require('node:test');

const desktop = require('./desktop.js');
const harness = require('./harness.js');
const png = require('./png.js');

const { button, find, plainText, present, shown } = harness;

const { dist: DIST, skip } = harness.realBuild();

const NATIVE = desktop.nativeBinary();
const PLAYER_DATA = '/data/userPreferences.dat';
const QUESTIONS_IN_ROUND = 6;
// The phone's drawing buffer, which the desktop's headless screen copies.
const SCREEN = { width: 390 * 3, height: 844 * 3 };

const POLISH = harness.readStrings('Polish');
const ENGLISH = harness.readStrings('English');

async function shot(game, name) {
    if (process.env.TWINSAY_WEB_SHOTS) await game.screenshot(path.join(process.env.TWINSAY_WEB_SHOTS, `${name}.png`));
}

// The state of the first component of that class in the scene (the game's singletons have
// no fixed path).
function component(scene, name) {
    const holder = (scene.objects || []).find((o) => o.components && o.components[name]);
    return holder ? holder.components[name] : null;
}

function playerData(scene) {
    const preferences = component(scene, 'UserPreferences');
    assert.ok(preferences, 'the scene has no UserPreferences');
    return preferences.playerData;
}

// The calls a stand-in SDK component (AdMediationBinding, AnalyticsClient) has recorded.
function sdkCalls(scene, name) {
    const sdk = component(scene, name);
    return sdk ? sdk.calls : [];
}

const count = (calls, op) => calls.filter((c) => c.op === op).length;

// The consent panel, with both answers ready to be tapped.
const consentPanel = (scene) => button(scene, 'OnAgreeButtonPressed') && button(scene, 'OnDisagreeButtonPressed') ? scene : null;

// The main menu with nothing over it.
const mainMenu = (scene) => !present(scene, 'RODO_Info') && button(scene, 'OnQuickGameButtonPressed') ? scene : null;

// The answer buttons of the question shown, once they are tappable and have faded in whole.
function answersReady(scene) {
    if (!button(scene, 'JinxAnswerButtonPressed') || !button(scene, 'NoJinxAnswerButtonPressed')) return null;
    const group = find(scene, 'QuickGame/AnswerGroup');
    const fading = scene.objects.some((o) => o.path.startsWith(group.path + '/') && o.components.Text &&
        !/FF$/i.test(o.components.Text.color));
    return fading ? null : scene;
}

// From the main menu into the quick game's lobby, through how-to-play when the lobby asks for
// it first (a new player), and Play. Returns whether the how-to-play was asked for.
async function startQuickGame(game) {
    await game.tapButton('OnQuickGameButtonPressed');
    const lobby = await game.waitFor('the quick game lobby', (s) => {
        if (button(s, 'OnPlayButtonPressed')) return { blocked: false };
        if (shown(s, 'HowToPlayBlockage') && button(s, 'OnHowToPlayPressed')) return { blocked: true };
        return null;
    });
    if (lobby.blocked) {
        await game.tapButton('OnHowToPlayPressed');
        await game.tapButton('OnOkButtonPressed');
        await game.waitFor('the lobby again, Play open', (s) => !present(s, 'HowToPlayPanel') && button(s, 'OnPlayButtonPressed'));
    }
    await game.tapButton('OnPlayButtonPressed');
    return lobby.blocked;
}

// Plays the round's questions with `answers` (true: the players said the same, tap Jinx;
// false: tap No), each once its question is up and its answer buttons are ready. Returns the
// questions asked, in order.
async function answerQuestions(game, strings, answers) {
    const questions = [];
    const numberPrefix = strings.text('QuickGame_QuestionNumber');
    for (let n = 1; n <= answers.length; n++) {
        const handler = answers[n - 1] ? 'JinxAnswerButtonPressed' : 'NoJinxAnswerButtonPressed';
        const scene = await game.waitFor(`question ${n}'s answer buttons`, (s) => {
            const number = find(s, 'QuickGame/QuestionNumber');
            return number && number.active && number.text === `${numberPrefix}${n} / ${QUESTIONS_IN_ROUND}` && answersReady(s);
        });
        questions.push(find(scene, 'QuickGame/Question').text);
        await game.tapButton(handler);
        // The answer is taken: the buttons close before the next question.
        await game.waitFor(`answer ${n} taken`, (s) => !button(s, handler));
    }
    return questions;
}

// A phone screenshot and the scene of the same frame, with the game's loop stopped between.
async function still(game) {
    return game.still(async () => ({ scene: await game.dump(), image: await game.page.screenshot() }));
}

// Where a rectangle of the reference layout is on the phone's screen, in device pixels, with
// `margin` pixels around.
function pixelRect(rect, margin = 0) {
    const frame = { left: 0, top: 0, width: SCREEN.width, height: SCREEN.height };
    const a = harness.referenceToClient(frame, rect.x, rect.y);
    const b = harness.referenceToClient(frame, rect.x + rect.width, rect.y + rect.height);
    return { x: a.x - margin, y: a.y - margin, width: b.x - a.x + 2 * margin, height: b.y - a.y + 2 * margin };
}

// The light pixels (text on the game's dark panels) of a rectangle: how many and their centre.
function ink(image, r) {
    let n = 0;
    let sx = 0;
    let sy = 0;
    for (let y = Math.max(0, Math.floor(r.y)); y < Math.min(image.height, r.y + r.height); y++) {
        for (let x = Math.max(0, Math.floor(r.x)); x < Math.min(image.width, r.x + r.width); x++) {
            const at = (y * image.width + x) * 4;
            if (image.data[at] + image.data[at + 1] + image.data[at + 2] > 3 * 200) {
                n++;
                sx += x;
                sy += y;
            }
        }
    }
    return { share: n / (r.width * r.height), x: n ? sx / n : NaN, y: n ? sy / n : NaN };
}

// The comparison of a phone screenshot with the desktop's of the same moment.
//
// Two renderers draw the same frame (the browser: WebGL through ANGLE and SwiftShader; the
// desktop: its headless software renderer), so no pixel test will do: glyph edges, gradients and
// rounded corners differ by a pixel or a few levels. The pictures are compared as mean colours
// of squares instead, at two sizes:
//  - coarse, 36 x 36 device pixels (12 x 12 CSS pixels): no square may differ by more than 24
//    of 255 levels in any channel. Anti-aliasing and hinting average out at this size (the
//    worst square measured 13 levels on the menu, 17 on a question). What a player would see
//    as a different layout does not: a button moved by 4 pixels gives 26 levels, by 10 pixels
//    65; a missing caption 130; the whole layout fitted 1 % smaller 68; a caption drawn one
//    pixel bolder 29.
//  - fine, 6 x 6 device pixels (2 x 2 CSS pixels): at most 2 % of the squares may be more than
//    24 levels apart. Every glyph's edges differ a little at this size (measured: 0.6 % of the
//    squares on the menu, 0.9 % on a question); a shift of a whole group of objects, or a
//    wrong scale, spreads over many squares (the answers moved 4 pixels down: 2.6 %; the
//    layout 1 % smaller: 4.7 %), however small each difference.
// `ignore` is what differs between the two runs by design (pixels), left out of both.
const COARSE = { block: 36, tolerance: 24 };
const FINE = { block: 6, tolerance: 24, maxShare: 0.02 };

function compareWithDesktop(name, phone, desk, ignore = []) {
    const coarse = png.compareLayout(phone, desk, { block: COARSE.block, tolerance: COARSE.tolerance, ignore });
    const fine = png.compareLayout(phone, desk, { block: FINE.block, tolerance: FINE.tolerance, ignore });
    const figures = `${name}: worst ${COARSE.block}-pixel square ${coarse.worstDifference.toFixed(1)} levels ` +
        `(${coarse.differing} over ${COARSE.tolerance}${coarse.where ? ' at ' + coarse.where : ''}); ` +
        `${FINE.block}-pixel squares over ${FINE.tolerance} levels: ${(fine.differingFraction * 100).toFixed(2)} % ` +
        `(${fine.differing} of ${fine.compared}); mean difference ${fine.meanDifference.toFixed(2)} levels`;
    return { ok: coarse.differing === 0 && fine.differingFraction <= FINE.maxShare, figures };
}

// Keeps a pair that did not match where a person can look at it, and says where.
function keepPair(name, phoneBuffer, deskFile) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), `twinsay-${name}-`));
    fs.writeFileSync(path.join(dir, 'phone.png'), phoneBuffer);
    fs.copyFileSync(deskFile, path.join(dir, 'desktop.png'));
    return dir;
}

describe('the browser build on a phone', { skip, concurrency: true }, () => {
    const site = harness.serveAndLaunch(DIST);

    async function open(query, { on = site.server } = {}) {
        const context = await harness.phoneContext(site.browser);
        const page = await context.newPage();
        const game = new harness.Game(page);
        await page.goto(on.url + query);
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

    test('a new Polish player agrees to the consent, plays a round by touch, and a reload keeps both', async () => {
        const { context, game } = await open('?language=pl&region=PL');

        // The consent panel, in Polish.
        const consent = await game.waitFor('the consent panel', consentPanel);
        assert.deepEqual(POLISH.mismatches(consent), []);
        assert.equal(find(consent, 'RODO_Info/Window/Title').text, POLISH.text('Consent_Title'));
        assert.equal(playerData(consent).RODOAccepted, false);
        await shot(game, 'consent-pl');
        await game.tapButton('OnAgreeButtonPressed');
        const menu = await game.waitFor('the main menu', mainMenu);
        assert.deepEqual(POLISH.mismatches(menu), []);

        // A whole round: four of six answers matched.
        const answers = [true, true, false, true, false, true];
        const matches = answers.filter(Boolean).length;
        assert.equal(await startQuickGame(game), true, 'a new player\'s lobby asks for how-to-play first');
        const questions = await answerQuestions(game, POLISH, answers);
        // Six questions of the Polish standard set (each drawn afresh: one may come twice).
        const bank = new Set(fs.readFileSync(path.join(__dirname, '..', '..', 'assets', 'questions', 'Standard_Polish.txt'), 'utf8')
            .split('\n').map((line) => line.trim()).filter(Boolean));
        assert.deepEqual(questions.filter((q) => !bank.has(q)), [], 'questions that are not of the Polish standard set');

        // The summary: the share of matched answers, and each question in its row, bold when
        // matched, in the order asked.
        const summary = await game.waitFor('the round summary', (s) =>
            button(s, 'OnBackToMenuButtonPressed') && button(s, 'OnPlayAgainButtonPressed') ? s : null);
        await shot(game, 'summary-pl');
        assert.deepEqual(POLISH.mismatches(summary), []);
        // The score counts up to its value (on a loaded machine it may still be counting when
        // the buttons are ready).
        const score = `${Math.round((100 * matches) / QUESTIONS_IN_ROUND)}%`;
        const counted = await game.waitFor('the score counted up', (s) => {
            const text = plainText(find(s, 'QuickGameSummary/Score/ScoreText').text);
            return text === score ? text : null;
        }, { timeout: 10000 });
        assert.equal(counted, score);
        const rows = questions.map((q, i) => {
            const text = find(summary, `QuickGameSummary/Rows/Row${i + 1}/Question`);
            return { text: text.text, font: text.components.Text.font };
        });
        assert.deepEqual(rows, questions.map((q, i) => ({ text: q, font: answers[i] ? 'Bold' : 'Regular' })));
        assert.equal(rows.filter((r) => r.font === 'Bold').length, matches);
        assert.equal(playerData(summary).completedGamesNumber, 1);

        // What was saved reaches IndexedDB; a reload starts from it.
        await game.waitForStored(PLAYER_DATA);
        await game.reload();
        const again = await game.waitFor('the main menu after the reload', (s) => (s.time >= 0.5 ? mainMenu(s) : null));
        assert.equal(present(again, 'RODO_Info'), false, 'the consent panel came back');
        // Nothing on screen counts the rounds: the counter is the player data's, as the game
        // read it back from the file.
        const saved = playerData(again);
        assert.deepEqual(
            { RODOAccepted: saved.RODOAccepted, completedGamesNumber: saved.completedGamesNumber, howToPlayWatched: saved.howToPlayWatched },
            { RODOAccepted: true, completedGamesNumber: 1, howToPlayWatched: true });
        // And the lobby no longer holds Play back for how-to-play.
        await game.tapButton('OnQuickGameButtonPressed');
        await game.waitFor('the lobby with Play open', (s) => button(s, 'OnPlayButtonPressed'));
        assert.deepEqual(game.problems(), []);

        // The desktop reads the phone's file as its own: the same bytes, the same key.
        if (NATIVE.bin) {
            const stored = await game.storedFile(PLAYER_DATA);
            const work = desktop.workFolder();
            try {
                fs.mkdirSync(path.join(work.dir, 'data'));
                fs.writeFileSync(path.join(work.dir, 'data', 'userPreferences.dat'), stored);
                const log = await desktop.runScript(NATIVE.bin, {
                    lines: ['frames 30', `dump ${path.join(work.dir, 'scene.json')}`],
                    dataDir: path.join(work.dir, 'data'), dir: work.dir, language: 'pl', region: 'PL',
                });
                const scene = JSON.parse(fs.readFileSync(path.join(work.dir, 'scene.json'), 'utf8'));
                assert.doesNotMatch(log, /unreadable/i);
                assert.equal(playerData(scene).completedGamesNumber, 1);
                assert.equal(playerData(scene).RODOAccepted, true);
                assert.equal(present(scene, 'RODO_Info'), false);
            } finally {
                work.remove();
            }
        }
        await context.close();
    });

    test('English outside the EU: no consent panel, and the ads start once, a return from the background included', async () => {
        const { context, page, game } = await open('?language=en&region=US');
        let panelSeen = false;
        const menu = await game.waitFor('the main menu', (s) => {
            if (present(s, 'RODO_Info')) panelSeen = true;
            return s.time >= 1 ? mainMenu(s) : null;
        });
        assert.equal(panelSeen, false, 'a consent panel was shown outside the EU');
        assert.deepEqual(ENGLISH.mismatches(menu), []);

        const adsStarted = () => [
            game.logLines(/\[AdMediation\] initialise /).length,
            game.logLines(/\[Ads\] Ad mediation SDK version: /).length,
        ];
        assert.deepEqual(adsStarted(), [1, 1], game.logs.join('\n'));
        assert.equal(component(menu, 'AdsController').initialized, true);
        assert.equal(component(menu, 'AdsController').consentObtained, true);
        assert.equal(count(sdkCalls(menu, 'AdMediationBinding'), 'initialise'), 1);

        // The tab goes to the background and comes back (what the browser reports when the
        // player switches tabs): one more activation for the analytics, the ads untouched.
        const activations = count(sdkCalls(menu, 'AnalyticsClient'), 'activateApp');
        const setHidden = (hidden) => page.evaluate((h) => {
            if (h) {
                Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
                Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
            } else {
                delete document.hidden;
                delete document.visibilityState;
            }
            document.dispatchEvent(new Event('visibilitychange'));
        }, hidden);
        await setHidden(true);
        await page.waitForTimeout(200);
        await setHidden(false);
        const back = await game.waitFor('the activation on return', (s) =>
            count(sdkCalls(s, 'AnalyticsClient'), 'activateApp') > activations ? s : null);
        await page.waitForTimeout(300);
        const later = await game.dump();
        assert.equal(count(sdkCalls(later, 'AnalyticsClient'), 'activateApp'), activations + 1);
        assert.equal(count(sdkCalls(later, 'AdMediationBinding'), 'initialise'), 1);
        assert.equal(count(sdkCalls(later, 'AdMediationBinding'), 'reconfigure'), 0);
        assert.deepEqual(adsStarted(), [1, 1]);
        assert.ok(mainMenu(back), 'the menu is back');
        assert.deepEqual(game.problems(), []);
        await context.close();
    });

    test('a start activates the app once', async () => {
        const { context, game } = await open('?language=en&region=US');
        const menu = await game.waitFor('the main menu', (s) => (s.time >= 1 ? mainMenu(s) : null));
        const calls = sdkCalls(menu, 'AnalyticsClient').map((c) => c.op);
        assert.deepEqual(calls, ['isInitialised', 'initialise', 'activateApp']);
        await context.close();
    });

    test('after the first visit the game starts offline, from the service worker', async () => {
        // A server of its own: going offline must not cut the other tests off.
        const own = await harness.startServer(DIST);
        const { context, page, game } = await open('?language=pl&region=PL', { on: own });
        try {
            await game.tapButton('OnAgreeButtonPressed');
            await game.waitFor('the main menu', mainMenu);
            await game.waitForStored(PLAYER_DATA);

            // Every file of the build is in the worker's cache.
            await page.evaluate(() => navigator.serviceWorker.ready);
            const cached = await page.evaluate(async () => {
                const names = await caches.keys();
                const files = [];
                for (const name of names) {
                    for (const r of await (await caches.open(name)).keys()) files.push(new URL(r.url).pathname);
                }
                return { names, files };
            });
            assert.equal(cached.names.length, 1, cached.names.join(' '));
            const built = [];
            const walk = (dir, prefix) => {
                for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
                    if (e.isDirectory()) walk(path.join(dir, e.name), `${prefix}${e.name}/`);
                    else built.push(`${prefix}${e.name}`);
                }
            };
            walk(DIST, '/');
            // Not the worker itself (the browser keeps it), nor the assembler's marker file.
            // The wasm and the package only in the form the page fetches here (gzipped).
            const expected = built.filter((f) => f !== '/sw.js' && !path.basename(f).startsWith('.') && !built.includes(`${f}.gz`))
                .map((f) => (f === '/index.html' ? '/' : f)).sort();
            assert.deepEqual([...new Set(cached.files)].sort(), expected);

            own.offline(true);
            await game.reload();
            // The network was asked for nothing but the worker's own update check.
            assert.deepEqual(own.refused.filter((f) => f !== '/sw.js'), []);
            // The game plays: in Polish, the consent given online still given, and a tap
            // opens the lobby.
            const menu = await game.waitFor('the main menu, offline', (s) => (s.time >= 0.5 ? mainMenu(s) : null));
            assert.deepEqual(POLISH.mismatches(menu), []);
            assert.equal(playerData(menu).RODOAccepted, true);
            await game.tapButton('OnQuickGameButtonPressed');
            await game.waitFor('the lobby, offline', (s) =>
                shown(s, 'QuickGamePanel/Panel/Description/Title') && button(s, 'OnHowToPlayPressed'));
            assert.deepEqual(game.problems(), []);
        } finally {
            own.offline(false);
            await context.close();
            await own.close();
        }
    });

    test('declining consent closes the game onto the page, in its language, and starting again asks again', async () => {
        const { context, page, game } = await open('?language=pl&region=PL');
        await game.waitFor('the consent panel', consentPanel);
        await shot(game, 'consent-pl');
        await game.tapButton('OnDisagreeButtonPressed');
        await page.waitForFunction(() => window.twinsay.state === 'closed', null, { timeout: 10000 });
        assert.equal(await page.textContent('#closed-text'), 'Gra została zamknięta, ponieważ nie wyrażono zgody.');
        assert.equal(await page.textContent('#closed-restart'), 'Zacznij od nowa');
        assert.deepEqual(await page.evaluate(() => [document.getElementById('closed').hidden, document.getElementById('stage').hidden]), [false, true]);
        await shot(game, 'closed-pl');

        game.logs.length = 0;
        await Promise.all([page.waitForEvent('load'), page.tap('#closed-restart')]);
        await game.waitForGame();
        const asked = await game.waitFor('the consent panel again', consentPanel);
        assert.deepEqual(POLISH.mismatches(asked), []);
        assert.equal(playerData(asked).RODOAccepted, false);
        // This time the player agrees, and the game goes on.
        await game.tapButton('OnAgreeButtonPressed');
        await game.waitFor('the main menu', mainMenu);
        assert.deepEqual(game.problems(), []);
        await context.close();
    });

    test('a deck and the language chosen by touch play a round of six different questions and survive a reload', async () => {
        // An English browser outside the EU: no consent panel.
        const { context, game } = await open('?region=US');
        await game.waitFor('the main menu', mainMenu);
        const live = (s, p) => {
            const o = shown(s, p);
            return o && o.components.UI_Button && o.components.UI_Button.isInteractable ? o : null;
        };

        // Options: Polski. The menu beneath the panel turns Polish at once.
        await game.tapButton('OnOptionsButtonPressed');
        await game.waitFor('the language chips', (s) => live(s, 'OptionsPanel/Panel/Contents/LanguagePolish'));
        await game.tapOn('OptionsPanel/Panel/Contents/LanguagePolish');
        await game.waitFor('the menu in Polish', (s) =>
            find(s, 'MainMenu/QuickGameButton/Label').text === POLISH.text('MainMenu_QuickGame') ? s : null);
        await game.tapButton('UI_OptionsPanelController.OnBackButtonPressed');
        await game.waitFor('the main menu again', (s) => !present(s, 'OptionsPanel') && mainMenu(s));

        // The lobby: the food deck, then Play (through how-to-play: a new player).
        await game.tapButton('OnQuickGameButtonPressed');
        await game.waitFor('the deck chips', (s) => live(s, 'DeckPicker/Deck_Food'));
        await shot(game, 'lobby-decks-pl');
        await game.tapOn('DeckPicker/Deck_Food');
        await game.waitFor('the food deck chosen', (s) => find(s, 'DeckPicker/Deck_Food').components.UI_ChoiceChip.isSelected);
        await game.tapButton('OnHowToPlayPressed');
        await game.tapButton('OnOkButtonPressed');
        await game.waitFor('Play open', (s) => !present(s, 'HowToPlayPanel') && button(s, 'OnPlayButtonPressed'));
        await game.tapButton('OnPlayButtonPressed');
        const questions = await answerQuestions(game, POLISH, [true, false, true, false, true, false]);
        const deck = new Set(fs.readFileSync(path.join(__dirname, '..', '..', 'assets', 'questions', 'Food_Polish.txt'), 'utf8')
            .split('\n').map((line) => line.trim()).filter(Boolean));
        assert.deepEqual(questions.filter((q) => !deck.has(q)), [], 'questions that are not of the Polish food deck');
        assert.equal(new Set(questions).size, QUESTIONS_IN_ROUND, `a question came twice: ${questions.join(' | ')}`);

        // Both choices reach IndexedDB in their own file, beside the player record.
        const stored = JSON.parse((await game.waitForStored('/data/settings.json')).toString('utf8'));
        assert.deepEqual(stored, { deck: 'Food', language: 'Polish' });
        await game.reload();
        await game.waitFor('the menu in Polish after the reload', (s) =>
            mainMenu(s) && find(s, 'MainMenu/QuickGameButton/Label').text === POLISH.text('MainMenu_QuickGame') ? s : null);
        await game.tapButton('OnQuickGameButtonPressed');
        const lobby = await game.waitFor('the deck chips after the reload', (s) => live(s, 'DeckPicker/Deck_Food') ? s : null);
        assert.equal(find(lobby, 'DeckPicker/Deck_Food').components.UI_ChoiceChip.isSelected, true);
        assert.deepEqual(game.problems(), []);
        await context.close();
    });

    test('players type six questions of their own, play them and share them; another phone opens the link, confirms and plays the same six; the desktop imports it', async () => {
        const { context, page, game } = await open('?region=US&language=pl');
        await game.waitFor('the main menu', mainMenu);
        const live = (s, p) => {
            const o = shown(s, p);
            return o && o.components.UI_Button && o.components.UI_Button.isInteractable ? o : null;
        };
        const ours = (s) => (component(s, 'OurQuestions') || { questions: [] }).questions;
        const FIELD = 'OurQuestionsPanel/Panel/Contents/Field';
        const questions = ['Ulubiony kolor cioci Basi', 'Imię psa sąsiada', 'Coś, co zawsze gubi tata',
            'Gdzie babcia chowa słodycze', 'Najgorszy prezent od wujka Zenka', 'Piosenka, którą nuci mama'];

        await game.tapButton('OnQuickGameButtonPressed');
        await game.waitFor('the deck chips', (s) => live(s, 'DeckPicker/Deck_Ours'));
        await game.tapOn('DeckPicker/Deck_Ours');
        await game.waitFor('the editor, live', (s) => live(s, 'OurQuestionsPanel/Panel/Contents/DoneButton'));
        for (let i = 0; i < questions.length; i++) {
            await game.tapOn(FIELD);
            await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'twinsay-text-input');
            await page.keyboard.type(questions[i]);
            if (i === 0) {
                // An emoji the game's font cannot draw is refused, and the editor says so.
                await page.keyboard.insertText(' 🙃');
                await game.waitFor('the refusal said', (s) =>
                    find(s, 'OurQuestionsPanel/Panel/Contents/Message').text === POLISH.text('OurQuestions_NoGlyph'));
                await shot(game, 'editor-keyboard-pl');
            }
            await page.keyboard.press('Enter');
            await game.waitFor(`question ${i + 1} stored`, (s) => ours(s).length === i + 1);
        }
        assert.deepEqual(ours(await game.dump()), questions);
        await game.waitForStored('/data/ourQuestions.txt');
        await shot(game, 'editor-pl');

        // Done, then a round of them (a new player goes through how-to-play first).
        await game.tapButton('OnDoneButtonPressed');
        await game.waitFor('the lobby again', (s) => !present(s, 'OurQuestionsPanel') && button(s, 'OnHowToPlayPressed'));
        await game.tapButton('OnHowToPlayPressed');
        await game.tapButton('OnOkButtonPressed');
        await game.waitFor('Play open', (s) => !present(s, 'HowToPlayPanel') && button(s, 'OnPlayButtonPressed'));
        await game.tapButton('OnPlayButtonPressed');
        const asked = await answerQuestions(game, POLISH, [true, true, false, true, false, true]);
        assert.deepEqual([...asked].sort(), [...questions].sort(), 'the round asks the six, each once');

        // Share: the link rides in the fragment.
        await game.tapButton('OnBackToMenuButtonPressed');
        await game.waitFor('the main menu, the lobby gone', (s) => !present(s, 'QuickGamePanel') && mainMenu(s));
        await game.tapButton('OnQuickGameButtonPressed');
        await game.waitFor('the deck chips', (s) => live(s, 'DeckPicker/Deck_Ours'));
        await game.tapOn('DeckPicker/Deck_Ours');
        await game.tapButton('OnShareButtonPressed');
        const link = await page.waitForFunction(() => window.twinsayLastShared).then((h) => h.jsonValue());
        assert.ok(link.startsWith(site.server.url + '?region=US&language=pl#deck=1.'), link);
        assert.deepEqual(game.problems(), []);
        await context.close();

        // Another phone (a profile of its own) opens the link and is asked first.
        const second = await open(link.slice(site.server.url.length));
        const offer = await second.game.waitFor('the shared deck offer', (s) =>
            live(s, 'SharedDeckOffer/Window/AddButton') ? s : null);
        assert.equal(find(offer, 'SharedDeckOffer/Window/Question').text, POLISH.text('SharedDeck_Question').replace('{0}', '6'));
        assert.deepEqual(ours(offer), [], 'nothing stored before the players say Add');
        await second.game.tapButton('UI_SharedDeckOffer.OnAddButtonPressed');
        await second.game.waitFor('the deck added', (s) => ours(s).length === 6);
        await second.game.tapButton('UI_SharedDeckOffer.OnOkButtonPressed');
        assert.equal(await second.page.evaluate(() => location.hash), '', 'the fragment left the address');
        await second.game.waitFor('the main menu', (s) => !present(s, 'SharedDeckOffer') && mainMenu(s));
        await second.game.tapButton('OnQuickGameButtonPressed');
        await second.game.waitFor('the deck chips', (s) => live(s, 'DeckPicker/Deck_Ours'));
        await second.game.tapOn('DeckPicker/Deck_Ours');
        await second.game.tapButton('OnDoneButtonPressed');
        await second.game.waitFor('the lobby again', (s) => !present(s, 'OurQuestionsPanel') && button(s, 'OnHowToPlayPressed'));
        await second.game.tapButton('OnHowToPlayPressed');
        await second.game.tapButton('OnOkButtonPressed');
        await second.game.waitFor('Play open', (s) => !present(s, 'HowToPlayPanel') && button(s, 'OnPlayButtonPressed'));
        await second.game.tapButton('OnPlayButtonPressed');
        const played = await answerQuestions(second.game, POLISH, [true, true, true, true, true, true]);
        assert.deepEqual([...played].sort(), [...questions].sort());
        assert.deepEqual(second.game.problems(), []);
        await second.context.close();

        // The desktop takes the same link.
        if (!NATIVE.skip) {
            const work = desktop.workFolder();
            try {
                const out = require('node:child_process').execFileSync(NATIVE.bin,
                    ['--data-dir', work.dir, '--import-deck', link], { encoding: 'utf8' });
                assert.ok(out.includes('twinsay: added 6; Our questions holds 6'), out);
                assert.equal(fs.readFileSync(path.join(work.dir, 'ourQuestions.txt'), 'utf8'), questions.join('\n') + '\n');
            } finally {
                work.remove();
            }
        }
    });

    test('consent given is still given after a reload', async () => {
        const { context, game } = await open('?language=en&region=PL');
        await game.waitFor('the consent panel', consentPanel);
        await game.tapButton('OnAgreeButtonPressed');
        await game.waitFor('the main menu', mainMenu);
        // The save reaches IndexedDB before the reload (the game calls twinsayPersist).
        await game.waitForStored(PLAYER_DATA);
        await game.reload();
        const scene = await game.waitFor('the main menu after the reload', (s) => (s.time >= 0.5 ? mainMenu(s) : null));
        assert.ok(!present(scene, 'RODO_Info'), 'the consent panel came back');
        await context.close();
    });

    test('the menu and a question look as on the desktop at the same moment', { skip: NATIVE.skip || false }, async (t) => {
        const { context, game } = await open('?language=en&region=US');

        // The menu, between two of the Quick game button's bumps (one every 2 s of the game's
        // clock), so that the moment holds no motion but the background's slow gradient.
        let menu;
        for (;;) {
            await game.waitFor('the main menu, between bumps', (s) =>
                s.time >= 1 && s.time % 2 > 0.3 && s.time % 2 < 1.6 ? mainMenu(s) : null);
            menu = await still(game);
            if (menu.scene.time % 2 > 0.3 && menu.scene.time % 2 < 1.6 && find(menu.scene, 'QuickGameButton').scale === 1) break;
        }

        // A question with its answer buttons up and still (the first of a new player's round).
        await startQuickGame(game);
        await game.waitFor('the first question\'s answer buttons', answersReady);
        const question = await still(game);
        assert.ok(answersReady(question.scene), 'the answer buttons moved in the still frame');
        if (process.env.TWINSAY_WEB_SHOTS) {
            fs.mkdirSync(process.env.TWINSAY_WEB_SHOTS, { recursive: true });
            fs.writeFileSync(path.join(process.env.TWINSAY_WEB_SHOTS, 'phone-menu.png'), menu.image);
            fs.writeFileSync(path.join(process.env.TWINSAY_WEB_SHOTS, 'phone-question.png'), question.image);
        }
        assert.deepEqual(game.problems(), []);
        await context.close();

        // The desktop, headless on the phone's screen, at the same moments of its clock (60
        // frames a second). The background's gradient turns with the clock in a 16 s cycle;
        // the desktop reaches the question sooner, so it waits there for the phone's moment
        // (or the same moment of a later cycle).
        const work = desktop.workFolder();
        try {
            const f = (name) => path.join(work.dir, name);
            let runs = 0;
            const run = (lines) => desktop.runScript(NATIVE.bin, {
                lines, dataDir: f(`data-${++runs}`), dir: work.dir, language: 'en', region: 'US',
            });
            const toQuestion = [
                'wait 1', 'tap @OnQuickGameButtonPressed', 'wait 1.5', 'tap @OnHowToPlayPressed', 'wait 1.5',
                'tap @OnOkButtonPressed', 'wait 1.5', 'tap @OnPlayButtonPressed', 'wait 6.5',
            ];
            await run([...toQuestion, `dump ${f('probe.json')}`]);
            const probe = JSON.parse(fs.readFileSync(f('probe.json'), 'utf8'));
            assert.ok(answersReady(probe), `the desktop's answer buttons are not ready: ${harness.describeScene(probe)}`);
            let target = question.scene.time;
            while (target < probe.time) target += 16;
            const frames = (seconds) => Math.max(0, Math.round(seconds * 60));
            await Promise.all([
                run([`frames ${frames(menu.scene.time)}`, `shot ${f('menu.png')}`, `dump ${f('menu.json')}`]),
                run([...toQuestion, `frames ${frames(target - probe.time)}`, `shot ${f('question.png')}`, `dump ${f('question.json')}`]),
            ]);
            if (process.env.TWINSAY_WEB_SHOTS) {
                fs.copyFileSync(f('menu.png'), path.join(process.env.TWINSAY_WEB_SHOTS, 'desktop-menu.png'));
                fs.copyFileSync(f('question.png'), path.join(process.env.TWINSAY_WEB_SHOTS, 'desktop-question.png'));
            }
            const deskMenu = JSON.parse(fs.readFileSync(f('menu.json'), 'utf8'));
            const deskQuestion = JSON.parse(fs.readFileSync(f('question.json'), 'utf8'));
            assert.equal(find(deskMenu, 'QuickGameButton').scale, 1, 'the desktop shot its menu mid-bump');
            assert.ok(answersReady(deskQuestion));
            // The same layout in both scenes, to the reference unit, for what both show.
            for (const [phoneScene, deskScene] of [[menu.scene, deskMenu], [question.scene, deskQuestion]]) {
                for (const o of phoneScene.objects.filter((x) => x.active && x.alpha >= 0.99 && x.components.UI_Button)) {
                    const d = find(deskScene, o.path);
                    assert.ok(d, `${o.path} is not on the desktop`);
                    for (const k of ['x', 'y', 'width', 'height']) assert.ok(Math.abs(d.rect[k] - o.rect[k]) < 1, `${o.path} ${k}: ${o.rect[k]} on the phone, ${d.rect[k]} on the desktop`);
                }
            }

            const phoneMenu = png.decodePng(menu.image);
            const menuResult = compareWithDesktop('menu', phoneMenu, png.decodePng(fs.readFileSync(f('menu.png'))));
            // The question comes from a generator seeded by the clock, so the two runs ask
            // different ones: the question's box is left out, and so are the thinking dots,
            // which bob with the time since the question appeared. The question must still be
            // drawn in both, centred in its box.
            const box = pixelRect(find(question.scene, 'QuickGame/Question').rect, 6);
            const dots = pixelRect(find(question.scene, 'Question/ThinkingDots').rect, 12);
            const phoneQuestion = png.decodePng(question.image);
            const deskQuestionImage = png.decodePng(fs.readFileSync(f('question.png')));
            const questionResult = compareWithDesktop('question', phoneQuestion, deskQuestionImage, [box, dots]);
            const textBox = pixelRect(find(question.scene, 'QuickGame/Question').rect);
            const textArea = { ...textBox, height: dots.y - textBox.y };
            for (const [name, image] of [['phone', phoneQuestion], ['desktop', deskQuestionImage]]) {
                const text = ink(image, textArea);
                assert.ok(text.share > 0.005, `no question text on the ${name}'s screen: ${JSON.stringify({ textArea, text })}`);
                assert.ok(Math.abs(text.x - (textArea.x + textArea.width / 2)) < textArea.width * 0.04,
                    `the ${name}'s question is not centred: ink centre at x ${text.x.toFixed(0)} in ${JSON.stringify(textArea)}`);
            }
            t.diagnostic(`moments: menu ${menu.scene.time.toFixed(3)} s, question ${question.scene.time.toFixed(3)} s ` +
                `(the desktop's: ${deskMenu.time.toFixed(3)} s, ${deskQuestion.time.toFixed(3)} s)`);
            t.diagnostic(menuResult.figures);
            t.diagnostic(questionResult.figures);
            assert.ok(menuResult.ok, `${menuResult.figures}; the pictures: ${menuResult.ok ? '' : keepPair('menu', menu.image, f('menu.png'))}`);
            assert.ok(questionResult.ok, `${questionResult.figures}; the pictures: ${questionResult.ok ? '' : keepPair('question', question.image, f('question.png'))}`);
        } finally {
            work.remove();
        }
    });
});
