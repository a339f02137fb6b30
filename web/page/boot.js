// Twinsay's page: starts the downloads (twinsay.wasm, compiled as it comes, twinsay.data and
// twinsay.js), checks what the browser offers, takes the storage lock, then runs the game
// (twinsay.js) and shows the progress. Plain
// script, no framework. The pure helpers at the top are exported for Node, where the page's
// unit tests load this file.
//
// What the page offers the game (the C++ side calls these, through EM_ASM/EM_JS):
//   window.twinsayFirstFrame()        after the first frame is presented: marks
//                                     'twinsay-first-frame' and hides the loading screen
//   window.twinsayClosed(language)    the game has ended itself (consent declined): shows the
//                                     closed screen in that language, with "Start again"
//   window.twinsayFailed()            the game could not start, or stopped on an error:
//                                     shows that it could not start
//   window.twinsayPersist()           writes /data (IndexedDB-backed) back after a save
//   window.twinsayTextInput           start/update/stop an HTML input over a focused text
//                                     field, and take() what was typed there (see below)
// What the page expects of the game: window.twinsay.dump() (a JSON string of the scene) for
// the tests, set by the game once it runs.
(function () {
'use strict';

const TEXTS = {
    en: {
        loading: 'Loading…',
        loadingPercent: (p) => `Loading… ${p}%`,
        locked: 'Twinsay is already open in another tab.',
        noWasm: 'Twinsay needs a browser that supports WebAssembly.',
        noWebGL: 'Twinsay needs a browser with WebGL (3D graphics) turned on.',
        failed: 'Twinsay could not start. Reload the page to try again.',
        closed: 'The game has closed because you declined consent.',
        restart: 'Start again',
        retry: 'Try again',
        noStorage: 'This browser is not keeping your progress.',
        update: 'New version: tap to update',
        rotate: 'Turn your phone upright to play.',
    },
    pl: {
        loading: 'Wczytywanie…',
        loadingPercent: (p) => `Wczytywanie… ${p}%`,
        locked: 'Twinsay jest już otwarty w innej karcie.',
        noWasm: 'Twinsay wymaga przeglądarki obsługującej WebAssembly.',
        noWebGL: 'Twinsay wymaga przeglądarki z włączonym WebGL (grafiką 3D).',
        failed: 'Nie udało się uruchomić gry Twinsay. Odśwież stronę, aby spróbować ponownie.',
        closed: 'Gra została zamknięta, ponieważ nie wyrażono zgody.',
        restart: 'Zacznij od nowa',
        retry: 'Spróbuj ponownie',
        noStorage: 'Ta przeglądarka nie zapisuje twoich postępów.',
        update: 'Nowa wersja: dotknij, aby zaktualizować',
        rotate: 'Obróć telefon pionowo, aby grać.',
    },
};

// Values passed on to the game's command line, by the game's own rules for them (in
// src/app/ArgumentValues.cpp and engine/system/LanguageNames.cpp): a value the game would refuse
// is dropped here, so that no address can stop the game. A language is a code (two or three
// letters, then parts of 1 to 8 letters or digits after '-' or '_': pl, pl-PL, zh_Hant_TW) or a
// name (letters with single hyphens between them, at least three: Polish, Serbo-Croatian); a
// region is 1 to 8 letters or digits. Nothing here can read as an option of the game's own
// (--dev) or as a path. At most 35 characters, whatever the game would take.
const LANGUAGE_CODE = /^[A-Za-z]{2,3}([-_][A-Za-z0-9]{1,8})*$/;
const LANGUAGE_NAME = /^[A-Za-z]+(-[A-Za-z]+)*$/;
const RULES = {
    language: (v) => v.length <= 35 && (LANGUAGE_CODE.test(v) || (v.length >= 3 && LANGUAGE_NAME.test(v))),
    region: (v) => /^[A-Za-z0-9]{1,8}$/.test(v),
};
const PASSED_PARAMETERS = Object.keys(RULES);
// Where the page mounts the IndexedDB-backed folder for the player data.
const DATA_DIR = '/data';

// Whether the game takes `value` for the parameter `name` (language or region).
function isWellFormed(value, name = 'language') {
    return typeof value === 'string' && RULES[name](value);
}

// ?language=pl&region=PL -> ['--language', 'pl', '--region', 'PL']. A missing, empty or
// refused value is left out; the first of repeated parameters counts.
function gameArguments(search) {
    const params = new URLSearchParams(search);
    const args = [];
    for (const name of PASSED_PARAMETERS) {
        const value = params.get(name);
        if (isWellFormed(value, name)) args.push(`--${name}`, value);
    }
    return args;
}

// The page's own texts follow the game's rule: Polish for what the game reads as Polish (a
// code whose language is pl, or the name Polish in any case), English for anything else.
function languageOf(code) {
    if (typeof code !== 'string') return 'en';
    const c = code.trim().toLowerCase();
    return /^pl([-_.@].*)?$/.test(c) || c === 'polish' ? 'pl' : 'en';
}

// The language the game will use: the ?language parameter when the game takes it, else the
// browser's.
function pageLanguage(search, browserLanguages) {
    const asked = new URLSearchParams(search).get('language');
    if (isWellFormed(asked, 'language')) return languageOf(asked);
    const first = (browserLanguages || []).find((l) => typeof l === 'string' && l.length > 0);
    return languageOf(first);
}

// Emscripten's status lines: "Downloading data... (1200/5600)", "Preparing... (2/5)",
// "Running...", "". Returns the fraction done when the line carries one.
function statusProgress(text) {
    const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)\s*$/.exec(text || '');
    if (!m) return null;
    const done = Number(m[1]);
    const total = Number(m[2]);
    if (!(total > 0)) return null;
    return Math.min(1, Math.max(0, done / total));
}

// --- Text fields: pure helpers ------------------------------------------------------------------
// The game counts in UTF-8 bytes, the page's input in UTF-16 code units.

// Bytes of the UTF-8 form of str.slice(0, index).
function utf8Offset(str, index) {
    let bytes = 0;
    const end = Math.min(Math.max(index | 0, 0), str.length);
    for (let i = 0; i < end; i++) {
        const c = str.charCodeAt(i);
        if (c < 0x80) bytes += 1;
        else if (c < 0x800) bytes += 2;
        else if (c >= 0xD800 && c < 0xDC00 && i + 1 < end) {
            bytes += 4;
            i++;
        } else bytes += 3;
    }
    return bytes;
}

// The UTF-16 index in `str` that `bytes` of UTF-8 reach (never inside a character).
function utf16Index(str, bytes) {
    let at = 0;
    let i = 0;
    while (i < str.length) {
        const c = str.charCodeAt(i);
        const pair = c >= 0xD800 && c < 0xDC00 && i + 1 < str.length;
        const size = c < 0x80 ? 1 : c < 0x800 ? 2 : pair ? 4 : 3;
        if (at + size > bytes) break;
        at += size;
        i += pair ? 2 : 1;
    }
    return i;
}

// An input's value while an IME composes `data` in it, begun at UTF-16 index `start`: the
// committed text without the composition, and where the composition sits in it.
function splitComposition(value, start, data) {
    if (!data) return { committed: value, at: Math.min(start, value.length) };
    let at = value.startsWith(data, start) ? start : value.lastIndexOf(data);
    if (at < 0) return { committed: value, at: Math.min(start, value.length) };
    return { committed: value.slice(0, at) + value.slice(at + data.length), at };
}

// How far to lift the page so that a field from fieldTop to fieldBottom (CSS pixels, before
// any lift) is inside the visible part of the viewport, from viewTop to viewBottom (the
// visualViewport, which the phone's keyboard shortens), `margin` clear of its edges. Never
// lifts the field's top out of view: a field taller than the room keeps its top in sight.
function keyboardLift(fieldTop, fieldBottom, viewTop, viewBottom, margin) {
    const below = fieldBottom + margin - viewBottom;
    if (!(below > 0)) return 0;
    const room = fieldTop - margin - viewTop;
    return Math.max(0, Math.min(below, room));
}

if (typeof module === 'object' && module.exports) {
    module.exports = {
        TEXTS, isWellFormed, gameArguments, languageOf, pageLanguage, statusProgress, DATA_DIR,
        utf8Offset, utf16Index, splitComposition, keyboardLift,
    };
}
if (typeof document === 'undefined') return;

// --- The page ---------------------------------------------------------------------------------

const $ = (id) => document.getElementById(id);
const canvas = $('canvas');
const twinsay = (window.twinsay = window.twinsay || {});
let language = pageLanguage(location.search, navigator.languages || [navigator.language]);
let texts = TEXTS[language];
document.documentElement.lang = language;
twinsay.state = 'loading';
twinsay.language = language;
$('loading-text').textContent = texts.loading;
$('rotate-text').textContent = texts.rotate;
// The page's own message for a page whose script never came (index.html shows it after a
// while): the script is here.
if ($('stalled')) $('stalled').remove();

function show(id) {
    for (const screen of ['loading', 'message', 'closed']) $(screen).hidden = screen !== id;
}

// A screen that replaces the game for good. A failed start offers to try again.
function stop(state, text) {
    twinsay.state = state;
    $('message-text').textContent = text;
    const retry = $('message-retry');
    retry.textContent = texts.retry;
    retry.hidden = state !== 'error';
    $('stage').hidden = true;
    show('message');
}
$('message-retry').addEventListener('click', () => location.reload());
$('update').addEventListener('click', () => takeUpdate());

let shownPercent = -1;

// The bar never goes back.
function setProgress(fraction) {
    if (fraction === null) return;
    const percent = Math.round(fraction * 100);
    if (percent <= shownPercent) return;
    shownPercent = percent;
    const fill = $('loading-fill');
    fill.classList.remove('indeterminate');
    fill.style.transform = `scaleX(${percent / 100})`;
    $('loading-text').textContent = texts.loadingPercent(percent);
}

// --- The loading bar ----------------------------------------------------------------------------
// One bar from the first byte to the first frame: the downloads of the wasm and of the package
// fill it to DOWNLOADED, by their bytes as far as their lengths are known; the game's runtime
// coming up, main() and the first frame take it the rest of the way.
const DOWNLOADED = 0.9;
const RUNTIME_UP = 0.93;
const MAIN_RAN = 0.97;
const downloads = {}; // name -> { got, total }
let progressFloor = 0;

function showLoad() {
    if (twinsay.state !== 'loading') return;
    let got = 0;
    let total = 0;
    for (const d of Object.values(downloads)) {
        if (!(d.total > 0)) continue;
        got += Math.min(d.got, d.total);
        total += d.total;
    }
    setProgress(Math.max(progressFloor, total > 0 ? (got / total) * DOWNLOADED : 0));
}

function downloadProgress(name, got, total) {
    downloads[name] = { got, total };
    showLoad();
}

function reachStage(fraction) {
    progressFloor = Math.max(progressFloor, fraction);
    showLoad();
}

// A response whose body counts its bytes into the bar as they are read (by the compiler, say),
// with the same headers, so that streaming compilation still takes it.
function counted(name, response) {
    const total = Number(response.headers.get('Content-Length')) || 0;
    downloadProgress(name, 0, total);
    if (!response.body || typeof TransformStream !== 'function') return response;
    let got = 0;
    const body = response.body.pipeThrough(new TransformStream({
        transform(chunk, controller) {
            got += chunk.length;
            downloadProgress(name, got, total);
            controller.enqueue(chunk);
        },
    }));
    return new Response(body, { status: response.status, statusText: response.statusText, headers: response.headers });
}

function hasWebAssembly() {
    return typeof WebAssembly === 'object' && typeof WebAssembly.instantiate === 'function';
}

// The game draws with SDL's WebGL 1 renderer, which asks for exactly these attributes. The
// check takes that context on the game's own canvas: it is the check that counts (the context
// the game will use), and SDL's getContext later gets the same context back instead of making
// a second one (a context costs a round trip to the GPU process; the first one a page makes,
// the most). A canvas keeps one context for its life: the same type with other attributes
// would still return this one, another type would return null.
const GAME_CONTEXT = 'webgl';
const GAME_CONTEXT_ATTRIBUTES = { alpha: false, depth: false, stencil: false, antialias: false };

function hasWebGL() {
    try {
        return !!canvas.getContext(GAME_CONTEXT, GAME_CONTEXT_ATTRIBUTES);
    } catch (e) {
        return false;
    }
}

// No page gestures: pinch, double-tap zoom, long-press menus. The game's touches still reach
// the canvas; nothing here stops them propagating.
// The text input over a field (below) keeps its own: selecting, the long-press menu's paste.
const isTextInput = (target) => target && target.id === 'twinsay-text-input';
for (const type of ['contextmenu', 'dblclick', 'selectstart']) {
    document.addEventListener(type, (e) => {
        if (!isTextInput(e.target)) e.preventDefault();
    });
}
// Pinch and scroll on the canvas are the game's; elsewhere (the bars beside it) the page may
// be zoomed, as a reader needs.
for (const type of ['gesturestart', 'gesturechange']) {
    document.addEventListener(type, (e) => { if (e.target === canvas) e.preventDefault(); });
}
document.addEventListener('touchmove', (e) => { if (e.target === canvas) e.preventDefault(); }, { passive: false });

// The offline copy is made once the game runs, so that its downloads do not compete with the
// first start's.
function keepOffline() {
    if (twinsay.offlineRequested || !('serviceWorker' in navigator) || location.protocol === 'file:') return;
    twinsay.offlineRequested = true;
    navigator.serviceWorker.register('sw.js').then(watchForUpdates).catch((e) => console.warn('twinsay: no offline copy:', e));
}

// --- Updates ------------------------------------------------------------------------------------
// A new build's worker, installed whole (sw.js checks every file), waits while this page runs
// the old one. The menu then shows "New version: tap to update" (never in a round or over a
// panel: the page shows it only while the mirror finds the main menu's buttons alone); the tap
// lets the new worker take over and the page loads again, every file from the new build's
// cache. The page never runs files of two builds: it loads them all at its start.
const UPDATE_CHECK_MS = 60 * 60 * 1000;
let waitingWorker = null;
let lastUpdateCheck = 0;

function watchForUpdates(registration) {
    if (!registration) return;
    const ready = (worker) => {
        if (!worker || !navigator.serviceWorker.controller) return; // a first install, not an update
        waitingWorker = worker;
        twinsay.updateReady = true;
        showUpdateOffer();
    };
    if (registration.waiting) ready(registration.waiting);
    registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        if (!worker) return;
        worker.addEventListener('statechange', () => {
            if (worker.state === 'installed') ready(worker);
        });
    });
    lastUpdateCheck = Date.now();
    document.addEventListener('visibilitychange', () => {
        if (document.visibilityState !== 'visible' || Date.now() - lastUpdateCheck < UPDATE_CHECK_MS) return;
        lastUpdateCheck = Date.now();
        registration.update().catch(() => {});
    });
    let reloading = false;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
        if (!twinsay.updating || reloading) return;
        reloading = true;
        location.reload();
    });
}

// Whether the screen is the main menu with nothing over it: its buttons are the only ones live.
function onMainMenu(scene) {
    const buttons = liveButtons(scene);
    return buttons.length > 0 && buttons.every((b) => b.path.startsWith('MainMenu/')) &&
        buttons.some((b) => b.handlers.some((h) => /OnQuickGameButtonPressed$/.test(h)));
}

function showUpdateOffer(scene = mirrorScene) {
    const offer = $('update');
    const wanted = !!waitingWorker && twinsay.state === 'running' && !twinsay.updating && !!scene && onMainMenu(scene);
    if (offer.hidden === !wanted) return;
    offer.textContent = texts.update;
    offer.hidden = !wanted;
}

function takeUpdate() {
    if (!waitingWorker || twinsay.updating) return;
    twinsay.updating = true;
    $('update').hidden = true;
    window.twinsayPersist();
    waitingWorker.postMessage({ type: 'twinsay-take-over' });
}

function gameRuns() {
    if (twinsay.state !== 'loading') return;
    setProgress(1);
    twinsay.state = 'running';
    $('loading').hidden = true;
    try { sessionStorage.removeItem('twinsay-recovered'); } catch (e) { /* none */ }
    gameReadyForKeys();
    if (noteWaits) noteWaits();
    keepOffline();
}

window.twinsayFirstFrame = function () {
    if (twinsay.firstFrame) return;
    twinsay.firstFrame = true;
    performance.mark('twinsay-first-frame');
    gameRuns();
    setTimeout(releaseConsole, 0); // after this frame is presented
};

window.twinsayClosed = function (gameLanguage) {
    const lang = languageOf(gameLanguage);
    const t = TEXTS[lang];
    twinsay.state = 'closed';
    document.documentElement.lang = lang;
    $('closed-text').textContent = t.closed;
    $('closed-restart').textContent = t.restart;
    $('stage').hidden = true;
    show('closed');
    window.twinsayPersist();
    letLockGo();
};

// The game could not start, or stopped on an error (its reason is on the console).
// The game shares a link of the players' own deck (its questions ride in the fragment, which
// no server sees): the phone's share sheet where there is one, the clipboard otherwise. The
// link is text handed on, never put into the page.
window.twinsayShare = function (url) {
    window.twinsayLastShared = url;
    const copy = () => {
        if (navigator.clipboard && navigator.clipboard.writeText) {
            navigator.clipboard.writeText(url).catch((e) => console.warn('twinsay: the link could not be copied:', e));
        }
    };
    if (typeof navigator.share === 'function') {
        navigator.share({ title: document.title, url }).catch((e) => {
            // The player closing the share sheet is no failure; anything else falls back.
            if (!e || e.name !== 'AbortError') copy();
        });
    } else {
        copy();
    }
};

window.twinsayFailed = function () {
    startFailed(null);
};

$('closed-restart').addEventListener('click', () => location.reload());

// --- Text fields: a real input over the field -------------------------------------------------
// A canvas cannot open a phone's keyboard. While a text field of the game has the focus, the
// game asks for an HTML input over the field's rectangle (window.twinsayTextInput.start),
// focuses it so that the keyboard opens, and takes its value, selection and composition as
// they change (take). The input is invisible and lets touches through: the game draws the
// text in its own font, with its caret, and a tap or a drag in the field places the caret or
// selects by that text (the game then sets the input's selection). The keyboard's own cursor
// keys and gestures move the input's selection, which the game follows. Enter or Escape in the
// input closes it; a tap outside lands on the canvas too, where the game ends the editing and
// stops the input. The page never scrolls or zooms for it: the
// input's text is 16 px or more (iOS zooms into smaller), its focus asks for no scrolling,
// and when the keyboard covers the field the stage is lifted by what it covers
// (visualViewport), the field just above the keyboard.
const textInput = (function () {
    const stage = $('stage');
    let input = null;
    let field = null; // the field in the canvas's drawing-buffer pixels
    let lift = 0;
    let composing = false;
    let compositionStart = 0;
    let compositionText = '';
    let edits = [];
    let closing = 0; // the timer that takes the input away after a stop

    function report() {
        if (!input || closing) return;
        // Closing: what the input held went in before the close. A selectionchange comes
        // after the keys that caused it, and would otherwise put a replace after the close,
        // where the game, no longer editing, drops it.
        if (edits.some((e) => e.kind === 'close')) return;
        const value = input.value;
        const end = value.length;
        let selStart = input.selectionStart === null ? end : input.selectionStart;
        let selEnd = input.selectionEnd === null ? selStart : input.selectionEnd;
        let committed = value;
        let composition = '';
        let at = 0;
        if (composing && compositionText) {
            const split = splitComposition(value, compositionStart, compositionText);
            committed = split.committed;
            composition = compositionText;
            at = split.at;
            selStart = selEnd = split.at;
        }
        // Only the latest state matters to the game.
        edits = edits.filter((e) => e.kind !== 'replace');
        edits.push({
            kind: 'replace',
            value: committed,
            selectionStart: utf8Offset(committed, Math.min(selStart, selEnd)),
            selectionEnd: utf8Offset(committed, Math.max(selStart, selEnd)),
            composition,
            compositionAt: utf8Offset(committed, at),
        });
    }

    function close(submit) {
        if (input && !closing) edits.push({ kind: 'close', submit });
    }

    function place() {
        if (!input || !field) return;
        const box = canvas.getBoundingClientRect();
        const sx = canvas.width > 0 ? box.width / canvas.width : 1;
        const sy = canvas.height > 0 ? box.height / canvas.height : 1;
        const height = field.h * sy;
        const style = input.style;
        style.left = `${box.left + field.x * sx}px`;
        style.top = `${box.top + field.y * sy}px`;
        style.width = `${field.w * sx}px`;
        style.height = `${height}px`;
        style.fontSize = `${Math.max(16, Math.round(height * 0.45))}px`;
    }

    function keepVisible() {
        if (!input || !field) return;
        // The page itself never scrolls: a browser bringing the input into view is undone.
        if (window.scrollX || window.scrollY) window.scrollTo(0, 0);
        const vv = window.visualViewport;
        const box = canvas.getBoundingClientRect();
        const sy = canvas.height > 0 ? box.height / canvas.height : 1;
        const top = box.top + lift + field.y * sy; // where it is without the lift
        const bottom = top + field.h * sy;
        const viewTop = vv ? vv.offsetTop : 0;
        const viewBottom = vv ? vv.offsetTop + vv.height : window.innerHeight;
        const next = keyboardLift(top, bottom, viewTop, viewBottom, 12);
        if (next !== lift) {
            lift = next;
            stage.style.transform = lift ? `translateY(${-lift}px)` : '';
        }
        twinsay.textInputLift = lift;
        place();
    }

    function setSelection(text, selStart, selEnd) {
        const s = utf16Index(text, selStart);
        const e = utf16Index(text, selEnd);
        if (input.selectionStart !== s || input.selectionEnd !== e) input.setSelectionRange(s, e);
    }

    function make() {
        const el = document.createElement('input');
        el.id = 'twinsay-text-input';
        el.type = 'text';
        el.autocomplete = 'off';
        el.spellcheck = false;
        el.setAttribute('autocapitalize', 'sentences');
        el.setAttribute('enterkeyhint', 'done');
        el.setAttribute('aria-label', language === 'pl' ? 'Pole tekstowe' : 'Text field');
        el.addEventListener('input', report);
        el.addEventListener('select', report);
        el.addEventListener('selectionchange', report);
        el.addEventListener('compositionstart', () => {
            composing = true;
            compositionText = '';
            compositionStart = Math.min(el.selectionStart || 0, el.selectionEnd || 0);
        });
        el.addEventListener('compositionupdate', (e) => {
            compositionText = e.data || '';
            report();
        });
        el.addEventListener('compositionend', () => {
            composing = false;
            compositionText = '';
            report();
        });
        // The keys are the input's: the game's own keyboard handling (which would, for one,
        // stop Backspace) never sees them.
        el.addEventListener('keydown', (e) => {
            e.stopPropagation();
            if (e.isComposing || e.keyCode === 229) return;
            if (e.key === 'Enter') {
                e.preventDefault();
                close(true);
            } else if (e.key === 'Escape') {
                e.preventDefault();
                close(false);
            }
        });
        el.addEventListener('keyup', (e) => e.stopPropagation());
        el.addEventListener('keypress', (e) => e.stopPropagation());
        return el;
    }

    // The game's focusing tap began on the canvas; a browser that opens the keyboard only
    // inside a touch's own handler (iOS) gets its focus when the finger lifts.
    function refocus() {
        if (input && !closing && document.activeElement !== input) input.focus({ preventScroll: true });
    }

    function remove() {
        closing = 0;
        const el = input;
        input = null;
        if (lift) stage.style.transform = '';
        lift = 0;
        twinsay.textInputLift = 0;
        if (el) {
            el.blur();
            el.remove();
        }
    }
    canvas.addEventListener('touchend', refocus, { passive: true });
    canvas.addEventListener('mouseup', refocus);
    if (window.visualViewport) {
        window.visualViewport.addEventListener('resize', keepVisible);
        window.visualViewport.addEventListener('scroll', keepVisible);
    }
    window.addEventListener('resize', keepVisible);
    window.addEventListener('scroll', keepVisible);
    document.addEventListener('selectionchange', () => {
        if (input && document.activeElement === input) report();
    });

    return {
        start(x, y, w, h, text, selStart, selEnd) {
            if (closing) {
                clearTimeout(closing);
                closing = 0;
            }
            field = { x, y, w, h };
            if (!input) {
                input = make();
                document.body.appendChild(input);
            }
            composing = false;
            compositionText = '';
            edits = [];
            input.value = text;
            place();
            input.focus({ preventScroll: true });
            setSelection(text, selStart, selEnd);
            keepVisible();
        },
        update(x, y, w, h, text, selStart, selEnd) {
            if (!input || closing) return;
            field = { x, y, w, h };
            // While an IME composes, the input's value is the IME's: the game's answer comes
            // after the composition ends.
            // Nor while edits wait for the game to take them: its value is older than the
            // input's then, and would undo what was just typed.
            if (!composing && !edits.length) {
                if (input.value !== text) input.value = text;
                if (document.activeElement === input) setSelection(text, selStart, selEnd);
            }
            keepVisible();
        },
        // The input goes once this task is over: the game moving the focus from one field to
        // another stops and starts in one frame, and the input (with the keyboard) stays.
        stop() {
            field = null;
            edits = [];
            composing = false;
            if (input && !closing) closing = setTimeout(remove, 0);
        },
        // The edits since the last call, as JSON ('' when none), for the game to read.
        take() {
            if (!edits.length) return '';
            const out = JSON.stringify(edits);
            edits = [];
            return out;
        },
    };
})();
window.twinsayTextInput = textInput;

// --- Player data in IndexedDB -----------------------------------------------------------------
// With the game linked with -lidbfs.js and FS exported, /data is an IDBFS folder: read from
// IndexedDB before main() runs, written back on twinsayPersist() and when the page is hidden.
//
// IDBFS keeps one connection for the page's life and has no ear for a write that aborts (a
// full quota), for a connection the browser closes (the site's storage cleared) or for an
// error thrown inside its callbacks: its syncfs then never calls back. So every write-back here
// ends by itself, as a failure when IDBFS does not answer; a failure drops IDBFS's connection,
// which the next write opens afresh (making the database again when it was deleted), and a
// connection that closes is dropped at once and the folder written again, so that what was
// saved before the clear is in the new database too.

const STORAGE_TIMEOUT_MS = 8000;
let storage = null; // { FS, IDBFS, syncing, again, failures }

// One line on the page, once, when the browser keeps nothing of the player's progress (as the
// desktop says once when its saves fail).
function tellNoStorage(why) {
    if (twinsay.noStorage) return;
    twinsay.noStorage = true;
    console.error('twinsay: the player data is not kept:', (why && (why.message || why.name)) || String(why));
    const note = $('storage-note');
    note.textContent = texts.noStorage;
    note.hidden = false;
    // Six seconds over the game, counted from its first frame.
    const hideLater = () => setTimeout(() => { note.hidden = true; }, 6000);
    if (twinsay.state === 'running') hideLater();
    else noteWaits = hideLater;
}
let noteWaits = null;

// Drops IDBFS's connection to the database of `name` (the mount point), so that the next
// write-back opens a new one.
function dropConnection(IDBFS, name, db) {
    if (IDBFS.dbs[name] && (!db || IDBFS.dbs[name] === db)) {
        try { IDBFS.dbs[name].close(); } catch (e) { /* closed already */ }
        delete IDBFS.dbs[name];
    }
}

// Wraps IDBFS.getDB so that each connection it opens lets itself go when the browser closes it
// or another page deletes or upgrades the database, and each of its transactions reports an
// abort to the write-back under way.
function watchConnections(IDBFS) {
    const getDB = IDBFS.getDB;
    IDBFS.getDB = (name, callback) => getDB(name, (err, db) => {
        // IDBFS's own failure to open passes no error (its handler reads the wrong `this`).
        if (err || !db) return callback(err || new Error('IndexedDB did not open'));
        if (db.twinsayWatched) return callback(null, db);
        db.twinsayWatched = true;
        const lost = () => {
            dropConnection(IDBFS, name, db);
            if (storage && !twinsay.unloading) setTimeout(() => window.twinsayPersist(), 100);
        };
        db.addEventListener('close', lost);
        db.addEventListener('versionchange', lost);
        const transaction = db.transaction.bind(db);
        db.transaction = (...args) => {
            const t = transaction(...args);
            t.addEventListener('abort', () => { if (storage && storage.finish) storage.finish(t.error || new Error('the write was aborted')); });
            return t;
        };
        return callback(null, db);
    });
}

// Runs IDBFS's syncfs, calling `done(err)` exactly once: with its answer, or with an error when
// it throws, a transaction aborts or no answer comes in time.
function syncOnce(populate, done) {
    let finished = false;
    const timer = setTimeout(() => finish(new Error('IndexedDB did not answer')), STORAGE_TIMEOUT_MS);
    function finish(err) {
        if (finished) return;
        finished = true;
        clearTimeout(timer);
        if (storage.finish === finish) storage.finish = null;
        done(err || null);
    }
    storage.finish = finish;
    try {
        storage.FS.syncfs(populate, (err) => finish(err));
    } catch (e) {
        finish(e);
    }
}

// --- Damaged stores -----------------------------------------------------------------------------
// Before IDBFS reads the database, what it cannot read is set aside as the desktop sets aside
// a file it cannot read ("<name>.unreadable-<n>", the first n free), and the game starts
// afresh with its saves working:
//   an entry of a kind IDBFS refuses (a mode that is neither a file nor a folder), which would
//   stop it reading anything: kept aside as a file with its bytes;
//   a folder where the game keeps a file (the record, the settings): kept aside, with what is in it;
//   a database of a later version than IDBFS's (it would not open): copied whole into
//   "<name>.unreadable-<n>" and deleted, so that IDBFS makes a new one.
const S_IFMT = 0o170000;
const S_IFDIR = 0o040000;
const S_IFREG = 0o100000;
const GAME_FILES = ['userPreferences.dat', 'settings.json'];

function request(r) {
    return new Promise((resolve, reject) => {
        r.onsuccess = () => resolve(r.result);
        r.onerror = (e) => {
            if (e && e.preventDefault) e.preventDefault();
            reject(r.error || new Error('IndexedDB failed'));
        };
    });
}

function finished(transaction) {
    return new Promise((resolve, reject) => {
        transaction.oncomplete = () => resolve();
        transaction.onabort = transaction.onerror = () => reject(transaction.error || new Error('aborted'));
    });
}

function asideName(path, taken) {
    for (let n = 1; ; n++) {
        const aside = `${path}.unreadable-${n}`;
        if (!taken.has(aside)) return aside;
    }
}

async function allEntries(db, storeName) {
    const t = db.transaction([storeName], 'readonly');
    const store = t.objectStore(storeName);
    const [keys, values] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
    await finished(t);
    return keys.map((key, i) => [key, values[i]]);
}

async function keepNewerDatabaseAside(idb, db, name) {
    const stores = Array.from(db.objectStoreNames);
    const contents = {};
    for (const store of stores) contents[store] = await allEntries(db, store);
    db.close();
    const names = new Set(typeof idb.databases === 'function' ? (await idb.databases()).map((d) => d.name) : []);
    const aside = asideName(name, names);
    const open = idb.open(aside, 1);
    open.onupgradeneeded = () => { for (const store of stores) open.result.createObjectStore(store); };
    const copy = await request(open);
    if (stores.length) {
        const t = copy.transaction(stores, 'readwrite');
        for (const store of stores) for (const [key, value] of contents[store]) t.objectStore(store).put(value, key);
        await finished(t);
    }
    copy.close();
    await request(idb.deleteDatabase(name));
    return `the database is of a later version (${db.version}): kept aside as ${aside}`;
}

async function repairEntries(db, storeName, mount) {
    const entries = await allEntries(db, storeName);
    const taken = new Set(entries.map(([key]) => key));
    const moves = []; // [from, to, value]
    for (const [key, value] of entries) {
        const kind = value && typeof value.mode === 'number' ? value.mode & S_IFMT : -1;
        if (kind !== S_IFDIR && kind !== S_IFREG) {
            const to = asideName(key, taken);
            taken.add(to);
            const contents = value && value.contents instanceof Uint8Array ? value.contents : new Uint8Array(0);
            moves.push([key, to, { timestamp: (value && value.timestamp) || new Date(), mode: S_IFREG | 0o644, contents }]);
        }
    }
    for (const file of GAME_FILES) {
        const path = `${mount}/${file}`;
        const entry = entries.find(([key]) => key === path);
        if (!entry || (entry[1].mode & S_IFMT) !== S_IFDIR) continue;
        const to = asideName(path, taken);
        taken.add(to);
        for (const [key, value] of entries) {
            if (key === path || key.startsWith(path + '/')) moves.push([key, to + key.slice(path.length), value]);
        }
    }
    if (!moves.length) return null;
    const t = db.transaction([storeName], 'readwrite');
    const store = t.objectStore(storeName);
    for (const [from, to, value] of moves) {
        store.delete(from);
        store.put(value, to);
    }
    await finished(t);
    return `kept aside: ${moves.map(([from, to]) => `${from} as ${to}`).join(', ')}`;
}

async function repairStore(idb, IDBFS, name) {
    let db;
    try {
        db = await request(idb.open(name));
    } catch (e) {
        return null; // IDBFS will say what is wrong
    }
    try {
        if (db.version > IDBFS.DB_VERSION) return await keepNewerDatabaseAside(idb, db, name);
        if (!db.objectStoreNames.contains(IDBFS.DB_STORE_NAME)) return null;
        return await repairEntries(db, IDBFS.DB_STORE_NAME, name);
    } finally {
        db.close();
    }
}

function mountStorage(Module) {
    const FS = Module.FS;
    const IDBFS = FS && FS.filesystems && FS.filesystems.IDBFS;
    let idb = null;
    try {
        idb = typeof indexedDB === 'undefined' ? null : indexedDB;
    } catch (e) {
        idb = null; // a browser that throws at the very name (storage blocked)
    }
    if (!IDBFS) return;
    if (!idb) {
        tellNoStorage('this browser offers no IndexedDB');
        return;
    }
    try {
        FS.mkdir(DATA_DIR);
        FS.mount(IDBFS, {}, DATA_DIR);
    } catch (e) {
        tellNoStorage(e);
        return;
    }
    watchConnections(IDBFS);
    storage = { FS, IDBFS, syncing: false, again: false, finish: null };
    Module.arguments.push('--data-dir', DATA_DIR);
    Module.addRunDependency('twinsay-storage');
    storage.syncing = true;
    repairStore(idb, IDBFS, DATA_DIR).catch((e) => `could not look the stored data over: ${e && (e.message || e)}`).then((repaired) => {
        if (repaired) console.warn(`twinsay: ${repaired}`);
        populate(Module, IDBFS);
    });
}

function populate(Module, IDBFS) {
    syncOnce(true, (err) => {
        storage.syncing = false;
        if (err) {
            dropConnection(IDBFS, DATA_DIR);
            tellNoStorage(err);
        }
        Module.removeRunDependency('twinsay-storage');
        if (storage.again) {
            storage.again = false;
            window.twinsayPersist();
        }
    });
}

window.twinsayPersist = function () {
    if (!storage || storage.blocked) return;
    if (storage.syncing) {
        storage.again = true;
        return;
    }
    storage.syncing = true;
    syncOnce(false, (err) => {
        storage.syncing = false;
        if (err) {
            // The next write-back opens a new connection: storage that works again is used.
            dropConnection(storage.IDBFS, DATA_DIR);
            console.error('twinsay: storing the player data failed:', err && (err.message || err.name || err));
            storage.failedWrites = (storage.failedWrites || 0) + 1;
            tellNoStorage(err);
        } else {
            storage.failedWrites = 0;
        }
        twinsay.storedWrites = (twinsay.storedWrites || 0) + (err ? 0 : 1);
        if (storage.again) {
            storage.again = false;
            window.twinsayPersist();
        }
    });
};
document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') window.twinsayPersist();
});
window.addEventListener('pagehide', () => window.twinsayPersist());

// --- Touches the system takes back --------------------------------------------------------------
// A phone cancels a touch for a notification, palm rejection or a system gesture. SDL turns a
// touchcancel into a finger lifted where it was, which the game would take as a tap. The page
// keeps the cancel from SDL and gives it the finger leaving the screen instead: a move far
// outside the canvas (the pressed button lets go, as when a finger slides off it), then the
// finger lifted there. Nothing is pressed, and no finger stays down.
const AWAY = -1e5;

function touchList(touches, away) {
    return Array.from(touches || [], (t) => ({
        identifier: t.identifier,
        clientX: away ? AWAY : t.clientX,
        clientY: away ? AWAY : t.clientY,
        screenX: away ? AWAY : t.screenX,
        screenY: away ? AWAY : t.screenY,
        pageX: away ? AWAY : t.pageX,
        pageY: away ? AWAY : t.pageY,
    }));
}

function sendTouches(type, changed, down) {
    const event = new Event(type, { bubbles: true, cancelable: true });
    Object.defineProperties(event, {
        touches: { value: down },
        targetTouches: { value: down },
        changedTouches: { value: changed },
    });
    canvas.dispatchEvent(event);
}

function watchCancelledTouches() {
    window.addEventListener('touchcancel', (e) => {
        if (!e.isTrusted || e.target !== canvas) return;
        e.stopImmediatePropagation();
        const gone = touchList(e.changedTouches, true);
        const still = touchList(e.touches, false);
        sendTouches('touchmove', gone, still.concat(gone));
        sendTouches('touchend', gone, still);
    }, true);
}
watchCancelledTouches();

// --- The game's buttons, pressed for the keyboard, a screen reader and Escape -----------------------
// The game is one canvas; the page keeps a mirror of its screen beside it (#mirror), in step
// with the scene a few times a second: the texts shown, in a live region, and each button the
// player can press now as a real <button>, labelled with the game's own text (so in the game's
// language), placed over the game's button, transparent until it has the keyboard's focus. A
// press of one (Enter, Space, a screen reader's activation) is a tap on the game's button
// through SDL's touch events, the path a finger's tap takes, so the game's timings and dead
// states hold as for a finger. Taps on the canvas never reach the mirror (it lets pointers
// through).
//
// Escape, and the phone's back (a history entry the page keeps ahead of the game's), press the
// Back of what is open (a panel, the round); on the menu they do nothing, and the back never
// takes the player out of the game.
const MIRROR_EVERY_MS = 400;
const REFERENCE = { width: 1080, height: 2340 };
const BACK_HANDLER = /(^|\.)On(Back|Close)(Button)?Pressed$/;
const SHOWN = 0.99;
let mirrorTimer = null;
let mirrorScene = null;
let pressId = 1 << 20;

// What the player sees: the game's light dump of it (shown()) where it has one.
function sceneNow() {
    try {
        const dump = twinsay.shown ? twinsay.shown() : twinsay.dump && twinsay.dump();
        return typeof dump === 'string' ? JSON.parse(dump) : dump;
    } catch (e) {
        return null;
    }
}

// The game's buttons a player can press now: active, shown whole and interactable, with their
// handlers and the texts inside them.
function liveButtons(scene) {
    const objects = (scene && scene.objects) || [];
    const buttons = [];
    for (const o of objects) {
        const b = o.components && o.components.UI_Button;
        if (!b || !o.active || !(o.alpha >= SHOWN) || !b.isInteractable || !o.rect) continue;
        const label = objects
            .filter((t) => t.active && t.alpha >= SHOWN && t.path && t.path.startsWith(o.path + '/') && typeof t.text === 'string' && t.text.trim())
            .map((t) => plainText(t.text).replace(/\s+/g, ' ').trim())
            .join(' ');
        buttons.push({ path: o.path, rect: o.rect, handlers: b.OnButtonPressed || [], label: label || o.name || o.path });
    }
    return buttons;
}

// The texts shown that are not a button's, in scene order.
function shownTexts(scene, buttons) {
    const inButton = (path) => buttons.some((b) => path === b.path || path.startsWith(b.path + '/'));
    return ((scene && scene.objects) || [])
        .filter((o) => o.active && o.alpha >= SHOWN && typeof o.text === 'string' && o.text.trim() && !inButton(o.path) &&
            !(o.components && o.components.Text && /00$/i.test(String(o.components.Text.color || ''))))
        .map((o) => plainText(o.text).replace(/\s+/g, ' ').trim());
}

function plainText(text) {
    return String(text).replace(/<\/?[a-z]+(=[^>]*)?>/gi, '');
}

// A point of the 1080 x 2340 reference layout in the page's CSS pixels, as the game fits it
// into the canvas.
function referenceToPage(x, y) {
    const r = canvas.getBoundingClientRect();
    const scale = Math.min(r.width / REFERENCE.width, r.height / REFERENCE.height);
    return {
        x: r.left + (r.width - REFERENCE.width * scale) / 2 + x * scale,
        y: r.top + (r.height - REFERENCE.height * scale) / 2 + y * scale,
        scale,
    };
}

// A tap at the centre of the game's button `path`, as a finger's: touchstart, then touchend a
// little later, through the canvas's touch handlers (SDL's).
function pressGameButton(path) {
    const scene = sceneNow();
    const target = liveButtons(scene).find((b) => b.path === path);
    if (!target) return false;
    const p = referenceToPage(target.rect.x + target.rect.width / 2, target.rect.y + target.rect.height / 2);
    const id = pressId++;
    const finger = [{ identifier: id, clientX: p.x, clientY: p.y, screenX: p.x, screenY: p.y, pageX: p.x, pageY: p.y }];
    sendTouches('touchstart', finger, finger);
    setTimeout(() => sendTouches('touchend', finger, []), 60);
    return true;
}

function updateMirror() {
    mirrorTimer = null;
    if (twinsay.state !== 'running' || document.visibilityState === 'hidden') return;
    const scene = sceneNow();
    mirrorScene = scene;
    const buttons = liveButtons(scene);
    const texts = shownTexts(scene, buttons);
    const screen = $('mirror-texts');
    const joined = texts.join('\n');
    if (screen.dataset.shown !== joined) {
        screen.dataset.shown = joined;
        screen.replaceChildren(...texts.map((t) => {
            const line = document.createElement('p');
            line.textContent = t;
            return line;
        }));
    }
    const list = $('mirror-buttons');
    const existing = new Map(Array.from(list.children, (el) => [el.dataset.path, el]));
    const wanted = new Set();
    for (const b of buttons) {
        wanted.add(b.path);
        let el = existing.get(b.path);
        if (!el) {
            el = document.createElement('button');
            el.type = 'button';
            el.dataset.path = b.path;
            el.addEventListener('click', () => pressGameButton(el.dataset.path));
            list.appendChild(el);
        }
        if (el.textContent !== b.label) el.textContent = b.label;
        const topLeft = referenceToPage(b.rect.x, b.rect.y);
        el.style.left = `${topLeft.x}px`;
        el.style.top = `${topLeft.y}px`;
        el.style.width = `${b.rect.width * topLeft.scale}px`;
        el.style.height = `${b.rect.height * topLeft.scale}px`;
    }
    for (const [path, el] of existing) {
        if (!wanted.has(path)) el.remove();
    }
    showUpdateOffer(scene);
    askToKeepStorage(scene);
    mirrorTimer = setTimeout(updateMirror, MIRROR_EVERY_MS);
}

function startMirror() {
    if (mirrorTimer === null) mirrorTimer = setTimeout(updateMirror, 0);
}

// The Back of what is open: a Back or Close button the player can press now. On the menu
// there is none.
function pressBack() {
    const back = liveButtons(sceneNow()).find((b) => b.handlers.some((h) => BACK_HANDLER.test(h)));
    return back ? pressGameButton(back.path) : false;
}

function watchKeysAndBack() {
    // Keys meant for the page stay the page's: SDL would take Tab from the browser (no moving
    // through the buttons) and a mirror button's Enter or Space would reach the game too.
    window.addEventListener('keydown', (e) => {
        if (twinsay.state !== 'running') return;
        if (e.key === 'Escape' && !e.repeat) {
            pressBack();
            return;
        }
        if (e.key === 'Tab' || $('mirror').contains(document.activeElement)) e.stopImmediatePropagation();
    }, true);
    for (const type of ['keyup', 'keypress']) {
        window.addEventListener(type, (e) => {
            if (e.key === 'Tab' || $('mirror').contains(document.activeElement)) e.stopImmediatePropagation();
        }, true);
    }
    document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'visible' && twinsay.state === 'running') startMirror();
    });
    window.addEventListener('popstate', () => {
        if (twinsay.state !== 'running') return;
        pressBack();
        history.pushState({ twinsay: 'game' }, '');
    });
}
watchKeysAndBack();

// Storage the browser may clear when it runs short, or (Safari) after some days away, unless
// the site's is persistent: asked for once the player has something to keep, the consent
// given or a round completed (the player data says so), never at a first start.
function askToKeepStorage(scene) {
    if (twinsay.persistAsked || !storage || !navigator.storage || typeof navigator.storage.persist !== 'function') return;
    const holder = ((scene && scene.objects) || []).find((o) => o.components && o.components.UserPreferences);
    const data = holder && holder.components.UserPreferences.playerData;
    if (!data || !(data.RODOAccepted === true || data.completedGamesNumber > 0)) return;
    twinsay.persistAsked = true;
    Promise.resolve(typeof navigator.storage.persisted === 'function' ? navigator.storage.persisted() : false)
        .then((already) => already || navigator.storage.persist())
        .then((granted) => {
            twinsay.persistent = !!granted;
            console.info(`twinsay: the browser keeps the player data ${granted ? 'for good' : 'while it has room'}`);
        })
        .catch(() => {});
}

// Once the game runs: the mirror starts, and the back gets an entry of the page's own to go back to.
function gameReadyForKeys() {
    startMirror();
    if (!history.state || history.state.twinsay !== 'game') history.pushState({ twinsay: 'game' }, '');
}

// --- Leaving the page and coming back -----------------------------------------------------------
// SDL takes beforeunload for the app being terminated and the game quits, yet the page may be
// kept in the back-forward cache and shown again as it was. The game's data is written back on
// pagehide whether or not the page comes back, so SDL never hears of beforeunload; a page
// restored from that cache where the game did stop (or never got going) starts afresh.
function watchPageLifecycle() {
    window.addEventListener('beforeunload', (e) => e.stopImmediatePropagation(), true);
    window.addEventListener('pagehide', (e) => { if (!e.persisted) twinsay.unloading = true; });
    window.addEventListener('pageshow', (e) => {
        if (!e.persisted) return;
        if (twinsay.state === 'running' || twinsay.state === 'closed' || twinsay.state === 'unsupported') return;
        location.reload();
    });
}
watchPageLifecycle();

// --- Loading the game -------------------------------------------------------------------------

// The game's console lines (its log goes to standard error) wait in order until the first frame
// is up: a console call costs the page's main thread most while the game starts, with a
// debugger or test driver attached. Each line is still its own console call, in order; once
// the game runs (or fails to), lines go out at once. Nothing is lost when the page goes.
const consoleLines = []; // [level, text]
let consoleHeld = true;

function gameLine(level, text) {
    if (consoleHeld) consoleLines.push([level, text]);
    else console[level](text);
}

function releaseConsole() {
    consoleHeld = false;
    for (const [level, text] of consoleLines.splice(0)) console[level](text);
}
window.addEventListener('pagehide', releaseConsole);

// A download of the game's files, tried again after a failed attempt (a dropped connection, a
// server error) a few times; a 404 is this build's file missing, which no retry brings.
const FETCH_ATTEMPTS = 3;

async function fetchFile(name) {
    let last = null;
    for (let attempt = 1; attempt <= FETCH_ATTEMPTS; attempt++) {
        try {
            const response = await fetch(name, { credentials: 'same-origin', cache: attempt > 1 ? 'reload' : 'default' });
            if (response.ok) return response;
            last = new Error(`${name}: HTTP ${response.status}`);
            if (response.status === 404 || response.status === 410) break;
        } catch (e) {
            last = e;
        }
        await new Promise((resolve) => setTimeout(resolve, 400 * attempt));
    }
    throw last;
}

// The wasm and the package, gzipped where the browser can unpack them as they come in
// (DecompressionStream): a host that compresses nothing then sends their compressed size.
// Resolves to { response, body }: the response as it came (its bytes fill the loading bar)
// and the stream of the file's own bytes. A host that does not have the .gz files gets the
// plain ones asked for, and a host that unpacked the .gz itself (Content-Encoding) is seen
// by its first bytes.
const CAN_UNPACK = typeof DecompressionStream === 'function' && typeof ReadableStream === 'function';

function unpackedIfPacked(body) {
    const reader = body.getReader();
    return reader.read().then((first) => {
        const rest = new ReadableStream({
            start(controller) {
                if (first.done) controller.close();
                else controller.enqueue(first.value);
            },
            async pull(controller) {
                const next = await reader.read();
                if (next.done) controller.close();
                else controller.enqueue(next.value);
            },
            cancel(reason) {
                return reader.cancel(reason);
            },
        });
        const packed = !first.done && first.value.length >= 2 && first.value[0] === 0x1f && first.value[1] === 0x8b;
        return packed ? rest.pipeThrough(new DecompressionStream('gzip')) : rest;
    });
}

async function fetchGameFile(name) {
    if (CAN_UNPACK) {
        let packed = null;
        try {
            packed = await fetchFile(`${name}.gz`);
        } catch (e) {
            packed = null; // not on this host: the plain file
        }
        if (packed && packed.body) {
            const response = counted(name, packed);
            return { response, body: await unpackedIfPacked(response.body) };
        }
    }
    const response = counted(name, await fetchFile(name));
    return { response, body: response.body };
}

// The wasm is fetched and compiled while the page still checks WebGL, takes the lock and
// fetches and runs twinsay.js, instead of after: compiling is the browser's work off the main
// thread, streamed from the response where the server types it application/wasm (a browser
// refuses to stream anything else), else from its bytes once they are all here. Emscripten
// instantiates the compiled module through Module.instantiateWasm.
function compileGame() {
    if (typeof fetch !== 'function') return null;
    const compiled = fetchGameFile('twinsay.wasm').then(({ response, body }) => {
        const type = (response.headers.get('Content-Type') || '').split(';')[0].trim().toLowerCase();
        const unpacked = body !== response.body;
        if ((type === 'application/wasm' || unpacked) && typeof WebAssembly.compileStreaming === 'function' && body) {
            // Typed by the page when it unpacked the file itself.
            return WebAssembly.compileStreaming(new Response(body, { headers: { 'Content-Type': 'application/wasm' } }));
        }
        return new Response(body).arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
    });
    compiled.catch(() => {}); // reported when instantiated
    return compiled;
}

// How long a download may go without a byte before the start counts as failed.
const STALL_MS = 15000;

// The assets' package (twinsay.data) is fetched from the start too, beside the wasm, instead
// of by twinsay.js once it runs; its download's progress is the loading bar's. Resolves to
// the package's bytes, null where this browser cannot fetch it here (twinsay.js then fetches
// it itself and reports the progress), and fails when it cannot be had: the page then says so
// and offers to try again, instead of waiting for twinsay.js's own download, which never ends
// on a failure.
function fetchData() {
    if (typeof fetch !== 'function' || typeof ReadableStream !== 'function') return Promise.resolve(null);
    return fetchGameFile('twinsay.data').then(async ({ response, body }) => {
        if (!body) return response.arrayBuffer();
        // The bar counts the bytes as they come (counted); here they are gathered, unpacked.
        const reader = body.getReader();
        const chunks = [];
        let received = 0;
        for (;;) {
            let timer = null;
            const stalled = new Promise((resolve, reject) => {
                timer = setTimeout(() => reject(new Error('twinsay.data: the download stalled')), STALL_MS);
            });
            let step;
            try {
                step = await Promise.race([reader.read(), stalled]);
            } finally {
                clearTimeout(timer);
            }
            if (step.done) break;
            chunks.push(step.value);
            received += step.value.length;
        }
        const bytes = new Uint8Array(received);
        let at = 0;
        for (const chunk of chunks) {
            bytes.set(chunk, at);
            at += chunk.length;
        }
        return bytes.buffer;
    });
}

// Names of the offline copies of this site (sw.js: "twinsay-<the site's path>-<version>").
function ownCaches(names) {
    const scope = new URL('./', location.href).pathname;
    return names.filter((name) => name.startsWith(`twinsay-${scope}-`) || name === `twinsay-${scope}`);
}

// The start failed. When the page came from an offline copy, that copy may be what is broken
// (files of two builds, a damaged file): once a session the page drops it, and the worker,
// and loads again from the site. Otherwise, or the second time, it says the game could not
// start, with a button to try again.
function startFailed(why) {
    releaseConsole();
    if (why) console.error('twinsay: the game could not start:', why && (why.message || why));
    if (twinsay.state !== 'loading' && twinsay.state !== 'running') return;
    let tried = true;
    try {
        tried = sessionStorage.getItem('twinsay-recovered') === '1';
    } catch (e) { /* no session storage: no second attempt */ }
    const controlled = 'serviceWorker' in navigator && navigator.serviceWorker.controller && typeof caches === 'object';
    if (controlled && !tried) {
        twinsay.state = 'recovering';
        try { sessionStorage.setItem('twinsay-recovered', '1'); } catch (e) { /* see above */ }
        console.warn('twinsay: dropping the offline copy and loading from the site');
        Promise.all([
            caches.keys().then((names) => Promise.all(ownCaches(names).map((name) => caches.delete(name)))),
            navigator.serviceWorker.getRegistration().then((r) => r && r.unregister()),
        ]).catch(() => {}).then(() => location.reload());
        return;
    }
    stop('error', texts.failed);
    letLockGo();
}

function loadGame(compiled, data) {
    let pageHasData = false;
    const Module = {
        canvas,
        arguments: gameArguments(location.search),
        preRun: [() => {
            reachStage(RUNTIME_UP);
            mountStorage(Module);
        }],
        // main() has returned into its frame loop. A game that never calls twinsayFirstFrame
        // still loses the loading screen a frame later (without the performance mark).
        postRun: [() => {
            reachStage(MAIN_RAN);
            requestAnimationFrame(() => requestAnimationFrame(() => {
                gameRuns();
                releaseConsole();
            }));
        }],
        print: (text) => gameLine('log', text),
        printErr: (text) => gameLine('warn', text),
        // The game's log, a line at a time at its level: 'info', 'warn' or 'error'.
        log: (level, text) => gameLine(['info', 'warn', 'error'].includes(level) ? level : 'warn', text),
        // Emscripten's own download of the package, where the page could not fetch it.
        // (Its count of run dependencies is no measure of the time left: not shown.)
        setStatus(text) {
            if (pageHasData) return;
            const fraction = statusProgress(text);
            if (fraction !== null) downloadProgress('twinsay.data', fraction * 1000, 1000);
        },
        onAbort(what) {
            startFailed(`aborted: ${what}`);
        },
    };
    if (compiled) {
        Module.instantiateWasm = (imports, receive) => {
            compiled
                .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
                .catch((e) => {
                    console.error('twinsay: the game did not compile:', e);
                    if (Module.onAbort) Module.onAbort(e);
                });
            return {}; // the exports come through receive
        };
    }
    window.Module = Module;
    // twinsay.js runs once the package is here, and takes it from the page instead of fetching
    // it again (a package of another size is not this build's: it then fetches its own).
    Promise.all([compiled, data]).then(() => reachStage(DOWNLOADED), () => {});
    data.catch((e) => startFailed(e)).then((buffer) => {
        if (twinsay.state !== 'loading') return;
        if (buffer) {
            pageHasData = true;
            Module.getPreloadedPackage = (name, size) => {
                const mine = buffer && buffer.byteLength === size ? buffer : null;
                buffer = null; // the game keeps its own copy of the files
                return mine;
            };
        }
        const script = document.createElement('script');
        script.src = 'twinsay.js';
        script.async = true;
        script.onerror = () => startFailed('twinsay.js did not load');
        document.body.appendChild(script);
    });
}

// --- The one-tab lock ---------------------------------------------------------------------------
// Held while this page's game may write the player data: for the page's life, unless the game
// stops (the closed screen, a failed start), when it goes at once. A tab refused it waits for
// it and starts the game by itself when the other tab closes or stops.
const LOCK = 'twinsay-storage';
let releaseLock = null;

function lockHeldUntilStopped() {
    return new Promise((resolve) => { releaseLock = resolve; });
}

function letLockGo() {
    if (!releaseLock) return;
    // The last write-back first: the next holder reads what this page wrote.
    const release = releaseLock;
    releaseLock = null;
    const done = () => { twinsay.lockHeld = false; release(); };
    if (!storage) return done();
    const wait = setInterval(() => {
        if (!storage.syncing) {
            clearInterval(wait);
            done();
        }
    }, 50);
    return undefined;
}

// A tab the browser freezes (in the background, to save power) runs nothing until it is
// resumed, yet would keep the lock: it lets it go as it freezes, and writes nothing from then
// on. Resumed, it takes the lock back if it is still free; if another tab has the game
// meanwhile, this one stops its game and waits, as a tab refused at the start does.
function watchFreezing() {
    document.addEventListener('freeze', () => {
        if (!releaseLock) return;
        if (storage) storage.blocked = true;
        const release = releaseLock;
        releaseLock = null;
        twinsay.lockHeld = false;
        twinsay.frozeWithLock = true;
        release();
    });
    document.addEventListener('resume', () => {
        if (!twinsay.frozeWithLock) return;
        twinsay.frozeWithLock = false;
        navigator.locks.request(LOCK, { ifAvailable: true }, (lock) => {
            if (!lock) {
                if (window.Module && typeof window.Module.pauseMainLoop === 'function') window.Module.pauseMainLoop();
                stop('locked', texts.locked);
                waitForLock();
                return undefined;
            }
            twinsay.lockHeld = true;
            if (storage) storage.blocked = false;
            window.twinsayPersist();
            return lockHeldUntilStopped();
        }).catch(() => {});
    });
}

function waitForLock() {
    navigator.locks.request(LOCK, () => {
        if (twinsay.state === 'locked') location.reload();
        return undefined; // the reloaded page asks for it again
    }).catch(() => {});
}

function start() {
    if (!hasWebAssembly()) return stop('unsupported', texts.noWasm);
    // The download and the compiling start first, so that they run during the WebGL check
    // (a tab that then finds the game open elsewhere drops them).
    const compiled = compileGame();
    const data = fetchData();
    // twinsay.js, too, is fetched and parsed during the check and while the lock is asked for
    // (whose answer waits behind the page's first paint): the script element then finds it
    // ready.
    const preload = document.createElement('link');
    preload.rel = 'preload';
    preload.as = 'script';
    preload.href = 'twinsay.js';
    document.head.appendChild(preload);
    // The check blocks the page for the GPU's answer (the first context a page makes costs
    // the most): the downloads above go on meanwhile.
    if (!hasWebGL()) return stop('unsupported', texts.noWebGL);
    // One tab at a time: two games would write the same IndexedDB folder over each other.
    if (!navigator.locks || typeof navigator.locks.request !== 'function') return loadGame(compiled, data);
    navigator.locks
        .request(LOCK, { ifAvailable: true }, (lock) => {
            if (!lock) {
                stop('locked', texts.locked);
                waitForLock();
                return undefined;
            }
            twinsay.lockHeld = true;
            watchFreezing();
            loadGame(compiled, data);
            return lockHeldUntilStopped();
        })
        .catch((e) => {
            // Locks can be refused (an opaque origin); the game still runs.
            console.warn('twinsay: no storage lock:', e);
            if (!twinsay.lockHeld) loadGame(compiled, data);
        });
}

start();
})();
