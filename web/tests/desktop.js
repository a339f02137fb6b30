// The desktop game beside the browser's: runs the native binary headless with a script (see
// the README's "Scripted runs"), for the tests that compare the two builds. The binary comes
// from TWINSAY_NATIVE_BIN (`make web-test` sets it to build/twinsay).
'use strict';

const { execFile } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

// { bin } when TWINSAY_NATIVE_BIN names an executable, else { skip: why not }.
function nativeBinary() {
    const bin = process.env.TWINSAY_NATIVE_BIN;
    if (!bin) return { skip: 'TWINSAY_NATIVE_BIN is not set (the desktop build, e.g. build/twinsay): nothing to compare with' };
    try {
        fs.accessSync(bin, fs.constants.X_OK);
    } catch (e) {
        return { skip: `TWINSAY_NATIVE_BIN=${bin} is not an executable file` };
    }
    return { bin };
}

// A folder of its own for one desktop run; removed with remove().
function workFolder() {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'twinsay-desktop-'));
    return { dir, remove: () => fs.rmSync(dir, { recursive: true, force: true }) };
}

// Runs `lines` (script commands) headless on a screen of `size` pixels with the data folder
// `dataDir`, and resolves with the run's standard error (its log). A run that fails (a tap on
// a target that is not there, a bad command) rejects with the log's last lines.
function runScript(bin, { lines, dataDir, dir, size = '1170x2532', language, region, timeout = 60000 }) {
    const script = path.join(dir, `script-${process.hrtime.bigint()}.txt`);
    fs.writeFileSync(script, lines.join('\n') + '\n');
    const args = ['--headless', '--size', size, '--data-dir', dataDir, '--script', script];
    if (language) args.push('--language', language);
    if (region) args.push('--region', region);
    return new Promise((resolve, reject) => {
        execFile(bin, args, { timeout, maxBuffer: 64 * 1024 * 1024 }, (error, stdout, stderr) => {
            if (error) {
                const tail = stderr.split('\n').slice(-20).join('\n');
                reject(new Error(`${bin} ${args.join(' ')} failed (${error.code || error.signal}):\n${tail}`));
                return;
            }
            resolve(stderr);
        });
    });
}

module.exports = { nativeBinary, runScript, workFolder };
