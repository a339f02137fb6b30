// The other engines phones use, for the journey tests (engines.test.js): Firefox ESR driven by
// puppeteer-core over WebDriver BiDi, under an X server of its own (Xvfb: headless Firefox has
// no WebGL here, a Firefox on a display draws it with Mesa). Each is found or said missing.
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

module.exports = { asPlaywrightPage, firefoxMissing, launchFirefox, startXvfb };
