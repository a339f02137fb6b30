// The static server of the browser tests and of `make play-web` (scripts/web-serve): it goes
// on serving after any request, however malformed, and never serves outside its folder.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');

const { startServer } = require('./harness.js');

let root;
let server;

before(async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'twinsay-serve-'));
    root = path.join(dir, 'site');
    fs.mkdirSync(path.join(root, 'sub'), { recursive: true });
    fs.writeFileSync(path.join(root, 'index.html'), '<p>index</p>');
    fs.writeFileSync(path.join(root, 'sub', 'a.js'), 'a');
    fs.writeFileSync(path.join(dir, 'secret.txt'), 'outside');
    server = await startServer(root);
});

after(async () => {
    if (server) await server.close();
    fs.rmSync(path.dirname(root), { recursive: true, force: true });
});

// One request line as written, over a socket of its own; the status code of the answer
// (0 when the server closed without one).
function raw(target) {
    const { port } = new URL(server.url);
    return new Promise((resolve, reject) => {
        const socket = net.connect(port, '127.0.0.1');
        let answer = '';
        socket.setTimeout(5000, () => socket.destroy(new Error(`no answer to ${target}`)));
        socket.on('connect', () => socket.write(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`));
        socket.on('data', (chunk) => { answer += chunk; });
        socket.on('end', () => resolve(Number((/^HTTP\/1\.1 (\d{3})/.exec(answer) || [0, 0])[1])));
        socket.on('error', reject);
    });
}

test('the server keeps serving after malformed requests', async () => {
    const cases = [
        ['//', 200], // the folder's index, as "/"
        ['//sub/a.js', 200],
        ['///', 200],
        ['//127.0.0.1:1/x', 404],
        ['/%', 400],
        ['/%E0%A4%A', 400],
        ['/..%2f..%2fsecret.txt', 403],
        ['/../secret.txt', 404], // the dots resolved inside the folder: no such file there
        ['http://[::1', 400],
        ['http://127.0.0.1/sub/a.js', 200],
        ['*', 400],
    ];
    for (const [target, status] of cases) {
        assert.equal(await raw(target), status, target);
        assert.equal(await raw('/sub/a.js'), 200, `the server stopped after ${target}`);
    }
});
