#!/usr/bin/env node
// Puts one browser build together: the page (web/page), the icons (packaging/icons) and the
// linker's twinsay.js, twinsay.wasm and twinsay.data, with the service worker's cache named
// after a version. Checks that the worker's list of files and the folder agree.
//
//   node web/tools/assemble.js --from BUILD_DIR --out DIST_DIR [--version V]
//
// The version defaults to a hash of every file's name and content, so a build that changes
// nothing keeps its cache and any change makes a new one. DIST_DIR is emptied first when it
// holds an earlier assembly (or nothing).
'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const WEB = path.resolve(__dirname, '..');
const PAGE = path.join(WEB, 'page');
const ICONS = path.join(WEB, '..', 'packaging', 'icons');
const GAME_FILES = ['twinsay.js', 'twinsay.wasm', 'twinsay.data'];
const COMPRESSED = ['twinsay.wasm', 'twinsay.data'];
const PAGE_FILES = ['index.html', 'boot.js', 'twinsay.css', 'manifest.webmanifest'];
const MARKER = '.twinsay-dist';
const PLACEHOLDER = '@TWINSAY_BUILD_VERSION@';
const HASHES_PLACEHOLDER = "'@TWINSAY_BUILD_HASHES@'";
// The file packager writes a random id of the assets' package into twinsay.js, so that two
// links of the same sources differ and every rebuild would look like an update to players.
// The id only names the package: the page puts one made from the package's bytes in its place.
const PACKAGE_UUID = /"package_uuid":\s*"[0-9a-fA-F-]{36}"/;

function packageUuid(data) {
    const h = crypto.createHash('sha256').update(data).digest('hex');
    return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20, 32)}`;
}

function fail(message) {
    console.error(`assemble: ${message}`);
    process.exit(1);
}

function parseArgs(argv) {
    const out = {};
    for (let i = 0; i < argv.length; i++) {
        const name = argv[i];
        if (!['--from', '--out', '--version'].includes(name) || i + 1 >= argv.length) {
            fail(`usage: assemble.js --from BUILD_DIR --out DIST_DIR [--version V] (at "${name}")`);
        }
        out[name.slice(2)] = argv[++i];
    }
    if (!out.from || !out.out) fail('usage: assemble.js --from BUILD_DIR --out DIST_DIR [--version V]');
    if (out.version !== undefined && !/^[A-Za-z0-9._-]{1,64}$/.test(out.version)) {
        fail(`a version is letters, digits, '.', '_' and '-': "${out.version}"`);
    }
    return out;
}

// The worker's FILES list, read from its source.
function precacheList(swSource) {
    const m = /const FILES = (\[[\s\S]*?\]);/.exec(swSource);
    if (!m) fail('sw.js has no FILES list');
    return JSON.parse(m[1].replace(/'/g, '"').replace(/,\s*\]/, ']'));
}

function listFiles(dir, prefix = '') {
    const files = [];
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
        const rel = prefix ? `${prefix}/${entry.name}` : entry.name;
        if (entry.isDirectory()) files.push(...listFiles(path.join(dir, entry.name), rel));
        else files.push(rel);
    }
    return files.sort();
}

function main() {
    const args = parseArgs(process.argv.slice(2));
    const from = path.resolve(args.from);
    const out = path.resolve(args.out);

    for (const f of GAME_FILES) {
        if (!fs.existsSync(path.join(from, f))) fail(`${from} has no ${f} (link with -o twinsay.js and --preload-file)`);
    }
    if (fs.existsSync(out)) {
        const entries = fs.readdirSync(out);
        if (entries.length > 0 && !entries.includes(MARKER)) fail(`${out} is not empty and not an earlier assembly`);
        fs.rmSync(out, { recursive: true, force: true });
    }
    fs.mkdirSync(path.join(out, 'icons'), { recursive: true });

    for (const f of PAGE_FILES) fs.copyFileSync(path.join(PAGE, f), path.join(out, f));
    for (const f of GAME_FILES) fs.copyFileSync(path.join(from, f), path.join(out, f));
    // The wasm and the package also gzipped beside themselves: the page fetches those where
    // the browser can unpack them (DecompressionStream), so a host that compresses nothing
    // still sends a first visit its compressed size. The same bytes each time (no name, no
    // time in the gzip header), so a build stays reproducible.
    const script = fs.readFileSync(path.join(out, 'twinsay.js'), 'utf8');
    if (PACKAGE_UUID.test(script)) {
        const uuid = packageUuid(fs.readFileSync(path.join(out, 'twinsay.data')));
        fs.writeFileSync(path.join(out, 'twinsay.js'), script.replace(PACKAGE_UUID, `"package_uuid":"${uuid}"`));
    }
    for (const f of fs.readdirSync(ICONS)) {
        if (/^twinsay(-\d+|-maskable-\d+|-touch-\d+)\.png$|^twinsay\.svg$/.test(f)) fs.copyFileSync(path.join(ICONS, f), path.join(out, 'icons', f));
    }

    for (const f of COMPRESSED) {
        const data = fs.readFileSync(path.join(out, f));
        fs.writeFileSync(path.join(out, `${f}.gz`), zlib.gzipSync(data, { level: 9, memLevel: 9 }));
    }
    const files = listFiles(out);
    let version = args.version;
    if (!version) {
        const hash = crypto.createHash('sha256');
        const sw = fs.readFileSync(path.join(PAGE, 'sw.js'));
        for (const f of files) hash.update(f).update('\0').update(fs.readFileSync(path.join(out, f))).update('\0');
        hash.update(sw);
        version = hash.digest('hex').slice(0, 16);
    }
    const swSource = fs.readFileSync(path.join(PAGE, 'sw.js'), 'utf8');
    if (!swSource.includes(PLACEHOLDER)) fail(`sw.js has no ${PLACEHOLDER}`);
    if (!swSource.includes(HASHES_PLACEHOLDER)) fail(`sw.js has no ${HASHES_PLACEHOLDER}`);
    // The worker installs a build only when each file it fetches has this hash.
    const hashes = {};
    for (const f of files) hashes[f] = crypto.createHash('sha256').update(fs.readFileSync(path.join(out, f))).digest('hex');
    fs.writeFileSync(path.join(out, 'sw.js'),
        swSource.split(PLACEHOLDER).join(version).split(HASHES_PLACEHOLDER).join(JSON.stringify(hashes, null, 4)));

    const cached = precacheList(swSource).map((f) => (f === './' ? 'index.html' : f));
    const missing = cached.filter((f) => !files.includes(f));
    const uncached = files.filter((f) => !cached.includes(f));
    if (missing.length) fail(`sw.js precaches files the build lacks: ${missing.join(', ')}`);
    if (uncached.length) fail(`files the service worker would not keep offline: ${uncached.join(', ')} (add them to FILES in web/page/sw.js)`);
    fs.writeFileSync(path.join(out, MARKER), `${version}\n`);

    console.log(`assembled ${out} (version ${version})`);
    for (const f of [...files, 'sw.js']) {
        const data = fs.readFileSync(path.join(out, f));
        const gz = zlib.gzipSync(data, { level: 9 }).length;
        console.log(`  ${f.padEnd(24)} ${String(data.length).padStart(9)} B  ${String(gz).padStart(9)} B gzipped`);
    }
}

main();
