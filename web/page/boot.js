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
    },
};

// Values passed on to the game's command line: letters, digits, '-' and '_', 1 to 35 of them,
// starting with a letter or digit (a BCP 47 tag fits; nothing that could read as an option of
// its own, such as --dev, or as a path).
const WELL_FORMED = /^[A-Za-z0-9][A-Za-z0-9_-]{0,34}$/;
const PASSED_PARAMETERS = ['language', 'region'];
// Where the page mounts the IndexedDB-backed folder for the player data.
const DATA_DIR = '/data';

function isWellFormed(value) {
    return typeof value === 'string' && WELL_FORMED.test(value);
}

// ?language=pl&region=PL -> ['--language', 'pl', '--region', 'PL']. A missing, repeated-empty
// or malformed value is left out; the first of repeated parameters wins.
function gameArguments(search) {
    const params = new URLSearchParams(search);
    const args = [];
    for (const name of PASSED_PARAMETERS) {
        const value = params.get(name);
        if (isWellFormed(value)) args.push(`--${name}`, value);
    }
    return args;
}

// The page's own texts follow the game's rule: Polish for Polish, English for anything else.
// A code (pl, pl-PL, pl_PL) or a name (Polish, polski) counts.
function languageOf(code) {
    if (typeof code !== 'string') return 'en';
    const c = code.trim().toLowerCase();
    return /^pl([-_].*)?$/.test(c) || c === 'polish' || c === 'polski' ? 'pl' : 'en';
}

// The language the game will use: the ?language parameter when well formed, else the browser's.
function pageLanguage(search, browserLanguages) {
    const asked = new URLSearchParams(search).get('language');
    if (isWellFormed(asked)) return languageOf(asked);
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

function show(id) {
    for (const screen of ['loading', 'message', 'closed']) $(screen).hidden = screen !== id;
}

// A screen that replaces the game for good.
function stop(state, text) {
    twinsay.state = state;
    $('message-text').textContent = text;
    $('stage').hidden = true;
    show('message');
}

let shownPercent = -1;

function setProgress(fraction) {
    if (fraction === null) return;
    const percent = Math.round(fraction * 100);
    if (percent === shownPercent) return;
    shownPercent = percent;
    const fill = $('loading-fill');
    fill.classList.remove('indeterminate');
    fill.style.transform = `scaleX(${percent / 100})`;
    $('loading-text').textContent = texts.loadingPercent(percent);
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
for (const type of ['gesturestart', 'gesturechange', 'contextmenu', 'dblclick', 'selectstart']) {
    document.addEventListener(type, (e) => {
        if (!isTextInput(e.target)) e.preventDefault();
    });
}
document.addEventListener('touchmove', (e) => {
    if (!isTextInput(e.target)) e.preventDefault();
}, { passive: false });

// The offline copy is made once the game runs, so that its downloads do not compete with the
// first start's.
function keepOffline() {
    if (twinsay.offlineRequested || !('serviceWorker' in navigator) || location.protocol === 'file:') return;
    twinsay.offlineRequested = true;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('twinsay: no offline copy:', e));
}

function gameRuns() {
    if (twinsay.state !== 'loading') return;
    twinsay.state = 'running';
    $('loading').hidden = true;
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
    releaseConsole();
    stop('error', texts.failed);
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

let storage = null; // { FS, syncing, again }

function mountStorage(Module) {
    const FS = Module.FS;
    const IDBFS = FS && FS.filesystems && FS.filesystems.IDBFS;
    if (!IDBFS || typeof indexedDB === 'undefined') return;
    try {
        FS.mkdir(DATA_DIR);
        FS.mount(IDBFS, {}, DATA_DIR);
    } catch (e) {
        console.warn('twinsay: no IndexedDB storage:', e);
        return;
    }
    storage = { FS, syncing: false, again: false };
    Module.arguments.push('--data-dir', DATA_DIR);
    Module.addRunDependency('twinsay-storage');
    FS.syncfs(true, (err) => {
        if (err) console.warn('twinsay: reading the stored player data failed:', err);
        Module.removeRunDependency('twinsay-storage');
    });
}

window.twinsayPersist = function () {
    if (!storage) return;
    if (storage.syncing) {
        storage.again = true;
        return;
    }
    storage.syncing = true;
    storage.FS.syncfs(false, (err) => {
        if (err) console.warn('twinsay: storing the player data failed:', err);
        storage.syncing = false;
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

// The wasm is fetched and compiled while the page still checks WebGL, takes the lock and
// fetches and runs twinsay.js, instead of after: compiling is the browser's work off the main thread, streamed
// from the response (the server's application/wasm allows it). Emscripten instantiates the
// compiled module through Module.instantiateWasm.
function compileGame() {
    if (typeof WebAssembly.compileStreaming !== 'function' || typeof fetch !== 'function') return null;
    const compiled = WebAssembly.compileStreaming(fetch('twinsay.wasm', { credentials: 'same-origin' }));
    compiled.catch(() => {}); // reported when instantiated
    return compiled;
}

// The assets' package (twinsay.data) is fetched from the start too, beside the wasm, instead
// of by twinsay.js once it runs; its download's progress is the loading bar's. Resolves to
// the package's bytes, or null when it could not be fetched here (twinsay.js then fetches it
// itself and reports the progress).
function fetchData() {
    if (typeof fetch !== 'function' || typeof ReadableStream !== 'function') return Promise.resolve(null);
    return fetch('twinsay.data', { credentials: 'same-origin' })
        .then(async (response) => {
            if (!response.ok) return null;
            // The length on the wire, which may be that of a compressed body: a guide only.
            const total = Number(response.headers.get('Content-Length')) || 0;
            if (!response.body || !(total > 0)) return response.arrayBuffer();
            const reader = response.body.getReader();
            const chunks = [];
            let received = 0;
            for (;;) {
                const { value, done } = await reader.read();
                if (done) break;
                chunks.push(value);
                received += value.length;
                if (twinsay.state === 'loading') setProgress(Math.min(1, received / total));
            }
            const bytes = new Uint8Array(received);
            let at = 0;
            for (const chunk of chunks) {
                bytes.set(chunk, at);
                at += chunk.length;
            }
            return bytes.buffer;
        })
        .catch(() => null);
}

function loadGame(compiled, data) {
    let mostDependencies = 0;
    let dataProgress = false;
    const Module = {
        canvas,
        arguments: gameArguments(location.search),
        preRun: [() => mountStorage(Module)],
        // main() has returned into its frame loop. A game that never calls twinsayFirstFrame
        // still loses the loading screen a frame later (without the performance mark).
        postRun: [() => requestAnimationFrame(() => requestAnimationFrame(() => {
            gameRuns();
            releaseConsole();
        }))],
        print: (text) => gameLine('log', text),
        printErr: (text) => gameLine('warn', text),
        setStatus(text) {
            if (twinsay.state !== 'loading') return;
            const fraction = statusProgress(text);
            if (fraction === null) return;
            dataProgress = true;
            setProgress(fraction);
        },
        monitorRunDependencies(left) {
            mostDependencies = Math.max(mostDependencies, left);
            if (mostDependencies > 0 && twinsay.state === 'loading' && !dataProgress) {
                setProgress((mostDependencies - left) / mostDependencies);
            }
        },
        onAbort(what) {
            releaseConsole();
            console.error('twinsay: aborted:', what);
            stop('error', texts.failed);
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
    data.then((buffer) => {
        if (buffer) {
            Module.getPreloadedPackage = (name, size) => {
                const mine = buffer && buffer.byteLength === size ? buffer : null;
                buffer = null; // the game keeps its own copy of the files
                return mine;
            };
        }
        const script = document.createElement('script');
        script.src = 'twinsay.js';
        script.async = true;
        script.onerror = () => stop('error', texts.failed);
        document.body.appendChild(script);
    });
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
        .request('twinsay-storage', { ifAvailable: true }, (lock) => {
            if (!lock) {
                stop('locked', texts.locked);
                return undefined;
            }
            twinsay.lockHeld = true;
            loadGame(compiled, data);
            return new Promise(() => {}); // held for the page's life
        })
        .catch((e) => {
            // Locks can be refused (an opaque origin); the game still runs.
            console.warn('twinsay: no storage lock:', e);
            if (!twinsay.lockHeld) loadGame(compiled, data);
        });
}

start();
})();
