// screen_lib.js -- what the page's screenshots show: PNGs read back, pixel runs measured
//
// A screenshot is the picture as the browser really put it on the screen's
// pixels; the page's look tests read it here, with no module beyond node's.
'use strict';

const assert = require('node:assert/strict');
const zlib = require('node:zlib');

// A PNG of 8-bit RGB or RGBA, not interlaced, as Chromium writes them:
// {width, height, rgb(x, y) -> [r, g, b]}.
function readPng(buffer) {
  assert.equal(buffer.toString('latin1', 1, 4), 'PNG', 'not a PNG');
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'not 8 bits a channel');
      assert.equal(body[12], 0, 'interlaced');
      channels = {2: 3, 6: 4}[body[9]];
      assert.ok(channels, `colour type ${body[9]}`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = pixels.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[i - channels] : 0;
      const b = up[i];
      const c = i >= channels ? up[i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = (line[i] + predicted) & 255;
    }
  }
  return {
    width, height,
    rgb: (x, y) => {
      const i = (y * width + x) * channels;
      return [pixels[i], pixels[i + 1], pixels[i + 2]];
    },
  };
}

// How much of a screen pixel shows colour `a` rather than `b` (0 to 1), when
// it is a mix of the two; null when it is not.
function shareOf(pixel, a, b) {
  let weighted = 0;
  let total = 0;
  for (let c = 0; c < 3; ++c) {
    const span = a[c] - b[c];
    if (span === 0) {
      if (Math.abs(pixel[c] - a[c]) > 2) return null;
      continue;
    }
    weighted += (pixel[c] - b[c]) * span;
    total += span * span;
  }
  const share = weighted / total;
  if (share < -0.02 || share > 1.02) return null;
  for (let c = 0; c < 3; ++c)
    if (Math.abs(b[c] + share * (a[c] - b[c]) - pixel[c]) > 3) return null;
  return Math.min(1, Math.max(0, share));
}

// Measures one line of game pixels as the screen shows it. `colours` are the
// game pixels' colours along the line (RGB), `at(d)` the screen pixel d
// along it (d from 0 to length - 1, the picture's first to last). Each game
// pixel shown is whole screen pixels of its own colour, with at each edge
// the screen pixels that mix it with its neighbour. Returns, for every game
// pixel that differs from both neighbours (so both its edges show), its
// width in screen pixels counting the mixes by their shares, and the
// problems: a screen pixel that is neither a game pixel's colour nor a mix
// of two neighbours, or more mixed pixels at an edge than the enlargement
// can make.
function measureLine(colours, at, length) {
  const problems = [];
  const count = colours.length;
  const perPixel = length / count;
  const widths = new Array(count).fill(0);
  const mixedAtEdge = new Array(count + 1).fill(0);
  for (let d = 0; d < length; ++d) {
    const pixel = at(d);
    const centre = (d + 0.5) / perPixel;
    const k = Math.min(count - 1, Math.floor(centre));
    const same = (rgb) => rgb.every((v, c) => Math.abs(v - pixel[c]) <= 2);
    if (same(colours[k])) {
      widths[k] += 1;
      continue;
    }
    // A mix of the game pixel under it and the neighbour on the nearer side.
    const other = centre - k < 0.5 ? k - 1 : k + 1;
    const share = other >= 0 && other < count ? shareOf(pixel, colours[k], colours[other]) : null;
    if (share === null) {
      problems.push(`screen pixel ${d} (${pixel}) is no mix of game pixels ${k} and ${other}`);
      continue;
    }
    widths[k] += share;
    widths[other] += 1 - share;
    ++mixedAtEdge[Math.max(k, other)];
  }
  // Enlarged by a whole factor and then by less than two, an edge mixes at most two screen pixels.
  mixedAtEdge.forEach((mixed, edge) => {
    if (mixed > 2) problems.push(`${mixed} mixed screen pixels at the edge before game pixel ${edge}`);
  });
  const differs = (i, j) => colours[i].some((v, c) => v !== colours[j][c]);
  const lone = [];
  for (let i = 1; i + 1 < count; ++i)
    if (differs(i, i - 1) && differs(i, i + 1)) lone.push({pixel: i, width: widths[i]});
  return {perPixel, lone, problems};
}

module.exports = {readPng, measureLine};
