// The other engines phones use, for the journey tests (engines.test.js): Firefox ESR driven by
// puppeteer-core over WebDriver BiDi, and WebKitGTK (Safari's engine) driven by WebKitWebDriver
// over W3C WebDriver, each under an X server of its own (Xvfb: headless Firefox has no WebGL
// here, a Firefox on a display draws it with Mesa; WebKitGTK's MiniBrowser needs a display).
// Each is found or said missing.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

function onPath(name) {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
        const candidate = path.join(dir, name);
        try {
            fs.accessSync(candidate, fs.constants.X_OK);
            return candidate;
        } catch (e) {
            // not here
        }
    }
    return null;
}

// An Xvfb on a free display: { display, stop() }.
function startXvfb() {
    const xvfb = onPath('Xvfb');
    if (!xvfb) return Promise.reject(new Error('no Xvfb (Debian\'s xvfb)'));
    return new Promise((resolve, reject) => {
        const child = spawn(xvfb, ['-displayfd', '1', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'pipe', 'ignore'] });
        let out = '';
        child.once('error', reject);
        child.stdout.on('data', (d) => {
            out += d;
            const m = /^(\d+)\s/.exec(out);
            if (m) resolve({ display: `:${m[1]}`, stop: () => child.kill() });
        });
        child.once('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
    });
}

// Why Firefox cannot run here, or false.
function firefoxMissing() {
    if (!onPath('firefox-esr')) return 'no firefox-esr (Debian\'s firefox-esr)';
    if (!onPath('Xvfb')) return 'no Xvfb (Debian\'s xvfb)';
    try {
        require.resolve('puppeteer-core');
    } catch (e) {
        return 'puppeteer-core is missing: run `npm ci` in web/';
    }
    return false;
}

async function launchFirefox(display) {
    const puppeteer = require('puppeteer-core');
    return puppeteer.launch({
        browser: 'firefox',
        protocol: 'webDriverBiDi',
        executablePath: onPath('firefox-esr'),
        headless: false,
        env: { ...process.env, DISPLAY: display },
        // WebGL on Mesa's software renderer, which Firefox would otherwise refuse.
        extraPrefsFirefox: { 'webgl.force-enabled': true },
    });
}

// A puppeteer page seen through the few calls of a playwright page that harness.Game makes.
function asPlaywrightPage(page) {
    return {
        raw: page,
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        waitForFunction: (fn, arg, options = {}) => page.waitForFunction(fn, { timeout: options.timeout, polling: options.polling || 'raf' }, arg),
        waitForTimeout: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
        touchscreen: { tap: (x, y) => page.touchscreen.tap(x, y) },
        on: (event, handler) => page.on(event, handler),
        reload: () => page.reload({ waitUntil: 'load' }),
        goto: (url) => page.goto(url, { waitUntil: 'load' }),
        screenshot: (options) => page.screenshot(options),
        close: () => page.close(),
    };
}

// --- WebKitGTK through WebKitWebDriver -----------------------------------------------------------

const MINIBROWSER = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser']
    .find((f) => fs.existsSync(f));

function webkitMissing() {
    if (!onPath('WebKitWebDriver')) return 'no WebKitWebDriver (Debian\'s webkit2gtk-driver)';
    if (!MINIBROWSER) return 'no WebKitGTK MiniBrowser (Debian\'s libwebkit2gtk-4.1-0)';
    if (!onPath('Xvfb')) return 'no Xvfb (Debian\'s xvfb)';
    return false;
}

// WebKitWebDriver on a free port of 127.0.0.1, drawing on `display`: { newPage(), stop() }.
// Each page is a WebDriver session of its own (a MiniBrowser of its own, with its own data).
async function launchWebKit(display) {
    const net = require('node:net');
    const port = await new Promise((resolve) => {
        const probe = net.createServer().listen(0, '127.0.0.1', () => {
            const { port: free } = probe.address();
            probe.close(() => resolve(free));
        });
    });
    const driver = spawn(onPath('WebKitWebDriver'), [`--port=${port}`, '--host=127.0.0.1'], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
    const base = `http://127.0.0.1:${port}`;
    const call = async (method, where, body) => {
        const response = await fetch(base + where, { method, headers: { 'Content-Type': 'application/json' }, body: body ? JSON.stringify(body) : undefined });
        const answer = await response.json();
        if (answer.value && answer.value.error) throw new Error(`WebDriver ${where}: ${answer.value.error}: ${answer.value.message}`);
        return answer.value;
    };
    for (let i = 0; ; i++) {
        try {
            await call('GET', '/status');
            break;
        } catch (e) {
            if (i > 50) throw new Error(`WebKitWebDriver did not answer: ${e.message}`);
            await new Promise((resolve) => setTimeout(resolve, 100));
        }
    }
    return {
        async newPage({ width = 390, height = 844 } = {}) {
            const session = await call('POST', '/session', {
                capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } } },
            });
            return webDriverPage(call, session.sessionId, { width, height });
        },
        stop: () => driver.kill(),
    };
}

// A WebDriver session seen through the few calls of a playwright page that harness.Game makes.
async function webDriverPage(call, id, size) {
    const at = (where) => `/session/${id}${where}`;
    await call('POST', at('/window/rect'), size);
    const evaluate = async (fn, arg) => {
        const script = `const done = arguments[arguments.length - 1];
            try {
                Promise.resolve((${fn.toString()})(arguments[0])).then(
                    (v) => done({ ok: v === undefined ? null : v }), (e) => done({ err: String((e && e.message) || e) }));
            } catch (e) { done({ err: String((e && e.message) || e) }); }`;
        const result = await call('POST', at('/execute/async'), { script, args: [arg === undefined ? null : arg] });
        if (result && result.err !== undefined) throw new Error(result.err);
        return result ? result.ok : null;
    };
    return {
        evaluate,
        async waitForFunction(fn, arg, { timeout = 30000, polling = 100 } = {}) {
            const end = Date.now() + timeout;
            for (;;) {
                let value = null;
                try {
                    value = await evaluate(fn, arg);
                } catch (e) {
                    value = null; // a page between two documents
                }
                if (value) return { jsonValue: async () => value };
                if (Date.now() > end) throw new Error(`waitForFunction timed out after ${timeout} ms`);
                await new Promise((resolve) => setTimeout(resolve, typeof polling === 'number' ? polling : 100));
            }
        },
        waitForTimeout: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
        touchscreen: {
            // WebKitGTK turns WebDriver's touch actions into mouse events.
            tap: (x, y) => call('POST', at('/actions'), {
                actions: [{
                    type: 'pointer',
                    id: 'finger',
                    parameters: { pointerType: 'touch' },
                    actions: [
                        { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 },
                        { type: 'pointerDown', button: 0 },
                        { type: 'pause', duration: 60 },
                        { type: 'pointerUp', button: 0 },
                    ],
                }],
            }).then(() => call('DELETE', at('/actions'))),
        },
        on: () => {}, // no console through classic WebDriver
        reload: () => call('POST', at('/refresh'), {}),
        goto: (url) => call('POST', at('/url'), { url }),
        close: () => call('DELETE', at('')),
    };
}

module.exports = { asPlaywrightPage, firefoxMissing, launchFirefox, launchWebKit, startXvfb, webkitMissing };
