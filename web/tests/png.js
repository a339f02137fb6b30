// PNG reading and a layout comparison of two screenshots, for the tests that hold the browser's
// picture of a screen against the desktop's. Node's zlib does the inflating; the rest is the
// few parts of PNG that Chromium's and the game's screenshots use: 8 bits a sample, grey, grey
// with alpha, RGB, RGBA or a palette, not interlaced.
'use strict';

const zlib = require('node:zlib');

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const CHANNELS = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };

function paeth(a, b, c) {
    const p = a + b - c;
    const pa = Math.abs(p - a);
    const pb = Math.abs(p - b);
    const pc = Math.abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Returns { width, height, data } with data as RGBA, 4 bytes a pixel, rows top to bottom.
function decodePng(buffer) {
    if (buffer.length < 8 || !buffer.subarray(0, 8).equals(SIGNATURE)) throw new Error('not a PNG file');
    let width = 0;
    let height = 0;
    let depth = 0;
    let type = -1;
    let interlace = 0;
    let palette = null;
    let transparency = null;
    const idat = [];
    for (let at = 8; at + 8 <= buffer.length;) {
        const length = buffer.readUInt32BE(at);
        const kind = buffer.toString('latin1', at + 4, at + 8);
        const body = buffer.subarray(at + 8, at + 8 + length);
        if (body.length !== length) throw new Error(`PNG chunk ${kind} is cut short`);
        if (kind === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            depth = body[8];
            type = body[9];
            interlace = body[12];
        } else if (kind === 'PLTE') {
            palette = body;
        } else if (kind === 'tRNS') {
            transparency = body;
        } else if (kind === 'IDAT') {
            idat.push(body);
        } else if (kind === 'IEND') {
            break;
        }
        at += 12 + length;
    }
    const channels = CHANNELS[type];
    if (!width || !height || !channels) throw new Error(`PNG without a usable header (colour type ${type})`);
    if (depth !== 8) throw new Error(`PNG with ${depth} bits a sample: only 8 are read here`);
    if (interlace !== 0) throw new Error('interlaced PNG: not read here');
    if (type === 3 && !palette) throw new Error('PNG with a palette colour type and no palette');

    const raw = zlib.inflateSync(Buffer.concat(idat));
    const stride = width * channels;
    if (raw.length < height * (stride + 1)) throw new Error('PNG image data is cut short');
    // Undo the filters, row by row, in place of a copy of the previous row.
    const pixels = Buffer.alloc(height * stride);
    for (let y = 0; y < height; y++) {
        const filter = raw[y * (stride + 1)];
        const src = y * (stride + 1) + 1;
        const row = y * stride;
        const prev = row - stride;
        for (let i = 0; i < stride; i++) {
            const x = raw[src + i];
            const a = i >= channels ? pixels[row + i - channels] : 0;
            const b = y > 0 ? pixels[prev + i] : 0;
            const c = y > 0 && i >= channels ? pixels[prev + i - channels] : 0;
            let v;
            switch (filter) {
            case 0: v = x; break;
            case 1: v = x + a; break;
            case 2: v = x + b; break;
            case 3: v = x + ((a + b) >> 1); break;
            case 4: v = x + paeth(a, b, c); break;
            default: throw new Error(`PNG row ${y} has an unknown filter ${filter}`);
            }
            pixels[row + i] = v & 0xff;
        }
    }

    const data = new Uint8Array(width * height * 4);
    for (let p = 0, q = 0; p < width * height; p++, q += channels) {
        let r;
        let g;
        let b;
        let alpha = 255;
        if (type === 0 || type === 4) {
            r = g = b = pixels[q];
            if (type === 4) alpha = pixels[q + 1];
        } else if (type === 3) {
            const index = pixels[q];
            r = palette[index * 3];
            g = palette[index * 3 + 1];
            b = palette[index * 3 + 2];
            if (transparency && index < transparency.length) alpha = transparency[index];
        } else {
            r = pixels[q];
            g = pixels[q + 1];
            b = pixels[q + 2];
            if (type === 6) alpha = pixels[q + 3];
        }
        data[p * 4] = r;
        data[p * 4 + 1] = g;
        data[p * 4 + 2] = b;
        data[p * 4 + 3] = alpha;
    }
    return { width, height, data };
}

// The mean colour of each block x block square (RGB, alpha ignored: both pictures are opaque
// screens), as { columns, rows, block, means: Float64Array of 3 a block }. Edge blocks that do
// not fill a whole square are left out.
function blockMeans(image, block) {
    const columns = Math.floor(image.width / block);
    const rows = Math.floor(image.height / block);
    const means = new Float64Array(columns * rows * 3);
    for (let by = 0; by < rows; by++) {
        for (let bx = 0; bx < columns; bx++) {
            let r = 0;
            let g = 0;
            let b = 0;
            for (let y = by * block; y < (by + 1) * block; y++) {
                let at = (y * image.width + bx * block) * 4;
                for (let x = 0; x < block; x++, at += 4) {
                    r += image.data[at];
                    g += image.data[at + 1];
                    b += image.data[at + 2];
                }
            }
            const n = block * block;
            const k = (by * columns + bx) * 3;
            means[k] = r / n;
            means[k + 1] = g / n;
            means[k + 2] = b / n;
        }
    }
    return { columns, rows, block, means };
}

// How alike two pictures of the same screen are in layout, as two renderers draw it.
//
// Both are cut into block x block squares (6 x 6 device pixels: 2 x 2 CSS pixels of a phone at
// 3x) and each square is reduced to its mean colour. Anti-aliasing, font hinting and a
// renderer's rounding move single pixels at the edges of shapes and glyphs; averaged over a
// square those shifts cost a few levels of 255. A shape that moved, grew or went missing, a
// wrong colour or a text in another place changes whole squares by far more. So a square
// "differs" when any channel of its mean is more than `tolerance` levels apart, and the
// pictures have the same layout when at most `maxDiffering` of the squares compared differ.
// `ignore` lists rectangles in pixels ({ x, y, width, height }) left out of the comparison:
// what is meant to differ between the two runs.
//
// Returns the figures, so that a failing test can say how far apart the pictures were.
function compareLayout(a, b, { block = 6, tolerance = 24, ignore = [] } = {}) {
    if (a.width !== b.width || a.height !== b.height) {
        throw new Error(`the pictures differ in size: ${a.width}x${a.height} and ${b.width}x${b.height}`);
    }
    const ma = blockMeans(a, block);
    const mb = blockMeans(b, block);
    const ignored = (bx, by) => ignore.some((r) => {
        const x0 = bx * block;
        const y0 = by * block;
        return x0 + block > r.x && x0 < r.x + r.width && y0 + block > r.y && y0 < r.y + r.height;
    });
    let compared = 0;
    let differing = 0;
    let sum = 0;
    let worst = 0;
    const rowsDiffering = new Map();
    for (let by = 0; by < ma.rows; by++) {
        for (let bx = 0; bx < ma.columns; bx++) {
            if (ignored(bx, by)) continue;
            const k = (by * ma.columns + bx) * 3;
            const d = Math.max(
                Math.abs(ma.means[k] - mb.means[k]),
                Math.abs(ma.means[k + 1] - mb.means[k + 1]),
                Math.abs(ma.means[k + 2] - mb.means[k + 2]),
            );
            compared++;
            sum += d;
            if (d > worst) worst = d;
            if (d > tolerance) {
                differing++;
                rowsDiffering.set(by * block, (rowsDiffering.get(by * block) || 0) + 1);
            }
        }
    }
    // Where the differing squares are, the worst pixel rows first: enough to find them.
    const where = [...rowsDiffering.entries()].sort((x, y) => y[1] - x[1]).slice(0, 5)
        .map(([y, n]) => `y ${y}: ${n}`).join(', ');
    return {
        block,
        tolerance,
        compared,
        differing,
        differingFraction: compared ? differing / compared : 0,
        meanDifference: compared ? sum / compared : 0,
        worstDifference: worst,
        where,
    };
}

// The mean colour of a rectangle of a picture (pixels), for a spot check of one area.
function meanColour(image, { x, y, width, height }) {
    const x0 = Math.max(0, Math.floor(x));
    const y0 = Math.max(0, Math.floor(y));
    const x1 = Math.min(image.width, Math.ceil(x + width));
    const y1 = Math.min(image.height, Math.ceil(y + height));
    let r = 0;
    let g = 0;
    let b = 0;
    let n = 0;
    for (let yy = y0; yy < y1; yy++) {
        for (let xx = x0; xx < x1; xx++) {
            const at = (yy * image.width + xx) * 4;
            r += image.data[at];
            g += image.data[at + 1];
            b += image.data[at + 2];
            n++;
        }
    }
    return n ? [r / n, g / n, b / n] : [0, 0, 0];
}

module.exports = { decodePng, blockMeans, compareLayout, meanColour };
