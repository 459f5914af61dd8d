// page_test.js -- plays snake40's page in Debian's Chromium, headless, as a player would
//
// Serves the page on 127.0.0.1, presses real keys (the Cyrillic letters as a
// Russian layout sends them), reads the canvas back and finds what the game
// drew: the head, the flash, the question, a new game, the end. On the test
// page, whose clock the address fixes and which records every wait and key,
// the same keys are then replayed headless and every picture read from the
// canvas must equal the replay's, pixel for pixel.
//
// Run by `make test-web`. Paths come from the environment:
//   SNAKE40_PAGE_DIR       the page as players get it (default web/)
//   SNAKE40_TEST_PAGE_DIR  the test page (default build-web/test-page/)
//   SNAKE40_FRAMEDUMP      the replay's picture dumper (default build/snake40-framedump)
//   SNAKE40_FONT           console-data's alt-8x8.psf.gz
//   CHROMIUM               the browser (default /usr/bin/chromium)
//   SNAKE40_VERSION        the version the page must show (the build's project version)
'use strict';

const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const {chromium} = require('playwright-core');

const root = path.resolve(__dirname, '..', '..');
const pageDir = process.env.SNAKE40_PAGE_DIR || path.join(root, 'web');
const testPageDir = process.env.SNAKE40_TEST_PAGE_DIR || path.join(root, 'build-web', 'test-page');
const framedump = process.env.SNAKE40_FRAMEDUMP || path.join(root, 'build', 'snake40-framedump');
const fontPath = process.env.SNAKE40_FONT || '/usr/share/consolefonts/alt-8x8.psf.gz';
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const version = process.env.SNAKE40_VERSION;

// Generous for a loaded two-core machine: every wait below polls for a condition.
const deadlineMs = 30000;
const headColour = 13;  // light magenta, FF55FF
const palette = [
  [0x00, 0x00, 0x00], [0x00, 0x00, 0xAA], [0x00, 0xAA, 0x00], [0x00, 0xAA, 0xAA],
  [0xAA, 0x00, 0x00], [0xAA, 0x00, 0xAA], [0xAA, 0x55, 0x00], [0xAA, 0xAA, 0xAA],
  [0x55, 0x55, 0x55], [0x55, 0x55, 0xFF], [0x55, 0xFF, 0x55], [0x55, 0xFF, 0xFF],
  [0xFF, 0x55, 0x55], [0xFF, 0x55, 0xFF], [0xFF, 0xFF, 0x55], [0xFF, 0xFF, 0xFF],
];

// The glyphs of the font the page embeds: 256 of 8 rows, the leftmost pixel in the high bit.
function readFont() {
  const bytes = zlib.gunzipSync(fs.readFileSync(fontPath));
  assert.equal(bytes[0], 0x36, 'the font is not a PSF1 file');
  assert.equal(bytes[3], 8, 'the font is not 8 pixels high');
  const glyphs = [];
  for (let c = 0; c < 256; ++c) glyphs.push(bytes.subarray(4 + c * 8, 4 + c * 8 + 8));
  return glyphs;
}
const glyphs = readFont();

// Code page 866 for the letters the question uses.
function cp866(text) {
  return [...text].map((c) => {
    const u = c.codePointAt(0);
    if (u < 0x80) return u;
    if (u >= 0x410 && u <= 0x43F) return 0x80 + (u - 0x410);
    if (u >= 0x440 && u <= 0x44F) return 0xE0 + (u - 0x440);
    throw new Error(`no code page 866 byte for ${c}`);
  });
}

// A static server for the two pages: / the page, /test/ the test page.
function startServer() {
  const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                 '.txt': 'text/plain; charset=utf-8'};
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let dir = pageDir;
    let name = url.pathname;
    if (name.startsWith('/test/')) {
      dir = testPageDir;
      name = name.slice('/test'.length);
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let server;
let browser;
let origin;

before(async () => {
  for (const file of [path.join(pageDir, 'snake40.wasm'), path.join(testPageDir, 'snake40.wasm'), framedump])
    assert.ok(fs.existsSync(file), `${file} is missing: run make test-web`);
  server = await startServer();
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// One reading of the page: the canvas as colour indexes (-1 for a colour
// outside the palette), and on the test page how far its record went.
async function readPage(page) {
  return page.evaluate((palette) => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, 320, 200).data;
    const index = new Map(palette.map(([r, g, b], i) => [(r << 16) | (g << 8) | b, i]));
    const pixels = new Int8Array(320 * 200);
    for (let i = 0; i < pixels.length; ++i) {
      const rgb = (data[i * 4] << 16) | (data[i * 4 + 1] << 8) | data[i * 4 + 2];
      pixels[i] = data[i * 4 + 3] === 255 && index.has(rgb) ? index.get(rgb) : -1;
    }
    const test = window.Module && Module.snake40Test;
    return {
      pixels: Array.from(pixels),
      wait: canvas.dataset.wait || '',
      events: test ? test.events.length : 0,
    };
  }, palette);
}

// Whether cell (column, row), 1-based, shows the glyph in the colour on black.
function cellShows(pixels, column, row, glyph, colour) {
  for (let y = 0; y < 8; ++y) {
    for (let x = 0; x < 8; ++x) {
      const on = (glyph[y] >> (7 - x)) & 1;
      const pixel = pixels[((row - 1) * 8 + y) * 320 + (column - 1) * 8 + x];
      if (pixel !== (on ? colour : 0)) return false;
    }
  }
  return true;
}

// The cells that show the snake's head: the smiling face in light magenta.
function headCells(pixels) {
  const cells = [];
  for (let row = 1; row <= 25; ++row)
    for (let column = 1; column <= 40; ++column)
      if (cellShows(pixels, column, row, glyphs[1], headColour)) cells.push({column, row});
  return cells;
}

// The colour of the text in row 1 when it reads the text from column 1, else -1.
function topLineColour(pixels, text) {
  const bytes = cp866(text);
  for (let colour = 1; colour < 16; ++colour)
    if (bytes.every((b, i) => cellShows(pixels, i + 1, 1, glyphs[b], colour))) return colour;
  return -1;
}

// The share of the picture in its commonest colour other than black, and that colour.
function commonestColour(pixels) {
  const counts = new Array(16).fill(0);
  for (const p of pixels) if (p > 0) ++counts[p];
  let best = 1;
  for (let c = 1; c < 16; ++c) if (counts[c] > counts[best]) best = c;
  return {colour: best, share: counts[best] / pixels.length};
}

// Polls the page until check(reading) gives something other than undefined.
async function waitFor(page, what, check, onReading) {
  const start = Date.now();
  let last = null;
  while (Date.now() - start < deadlineMs) {
    last = await readPage(page);
    if (onReading) onReading(last);
    const result = check(last);
    if (result !== undefined && result !== false) return result;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  const heads = last ? JSON.stringify(headCells(last.pixels)) : 'none';
  assert.fail(`timed out waiting for ${what} (the page was in ${last && last.wait}, heads ${heads})`);
}

// A letter as a Russian layout sends it: the key's own character, from the
// physical key of the US layout's letter.
async function pressLetter(page, letter, code, virtualKey) {
  const cdp = await page.context().newCDPSession(page);
  const key = {key: letter, code, windowsVirtualKeyCode: virtualKey, nativeVirtualKeyCode: virtualKey};
  await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', text: letter, unmodifiedText: letter, ...key});
  await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', ...key});
  await cdp.detach();
}

const prompt = 'Продолжить (д/н)? ';

// The whole game as a player meets it. Returns the readings taken.
async function playThrough(page, url) {
  const readings = [];
  const keep = (reading) => readings.push(reading);
  const started = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('screen').dataset.wait === 'startPause',
                             null, {timeout: deadlineMs, polling: 10});
  const loadMs = Date.now() - started;
  // Listening after the page does, the test sees whether the page kept each key from the browser.
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => window.keysSeen.push([e.key, e.defaultPrevented]));
  });

  // The first key ends the start pause and is the first key of play: up.
  await page.keyboard.press('ArrowUp');
  const turnRow = await waitFor(page, 'the head to move up from row 12', (r) => {
    const heads = headCells(r.pixels);
    if (heads.length === 1 && heads[0].column === 19 && heads[0].row < 12) return heads[0].row;
  }, keep);
  await page.keyboard.press('ArrowLeft');
  // It turns left on a row above the start and goes on along it.
  const seen = await waitFor(page, 'the head to move left', (r) => {
    const heads = headCells(r.pixels);
    if (heads.length === 1 && heads[0].column < 19) return heads[0];
  }, keep);
  assert.ok(seen.row <= turnRow, `the head turned left on row ${seen.row}, below row ${turnRow}`);
  // The left edge ends the game: the flash fills the screen with one colour after another.
  const flashColours = new Set();
  await waitFor(page, 'the flash', (r) => {
    if (r.wait !== 'flashFill') {
      const heads = headCells(r.pixels);
      if (heads.length === 1) assert.equal(heads[0].row, seen.row, 'the head left its row');
      return;
    }
    const {colour, share} = commonestColour(r.pixels);
    if (share > 0.5) flashColours.add(colour);
    return flashColours.size >= 2;
  }, keep);

  // The question, top left, on a cleared screen.
  const promptColour = await waitFor(page, 'the question', (r) => {
    if (r.wait !== 'keyWait') return;
    const colour = topLineColour(r.pixels, prompt);
    if (colour > 0) return colour;
  }, keep);
  // The line editor takes the keys of the page: a letter, and Backspace takes it back.
  await page.keyboard.press('x');
  await waitFor(page, 'x typed after the question', (r) =>
    r.wait === 'keyWait' && topLineColour(r.pixels, prompt + 'x') === promptColour, keep);
  await page.keyboard.press('Backspace');
  await waitFor(page, 'x taken back', (r) =>
    r.wait === 'keyWait' && topLineColour(r.pixels, prompt + 'x') < 0, keep);
  await pressLetter(page, 'д', 'KeyL', 76);
  await waitFor(page, 'д typed after the question', (r) =>
    r.wait === 'keyWait' && topLineColour(r.pixels, prompt + 'д') === promptColour, keep);
  await page.keyboard.press('Enter');

  // A new game: the head from column 19 of row 12 to the right, the question gone.
  await waitFor(page, 'a new game', (r) => {
    const heads = headCells(r.pixels);
    return r.wait === 'framePause' && heads.length === 1 && heads[0].row === 12 &&
           heads[0].column > 19 && topLineColour(r.pixels, prompt) < 0;
  }, keep);
  // Left to itself it dies at the right edge, and the question comes again.
  await waitFor(page, 'the question again', (r) =>
    r.wait === 'keyWait' && topLineColour(r.pixels, prompt) > 0, keep);
  await pressLetter(page, 'н', 'KeyY', 89);
  await waitFor(page, 'н typed after the question', (r) =>
    r.wait === 'keyWait' && topLineColour(r.pixels, prompt + 'н') > 0, keep);
  await page.keyboard.press('Enter');

  // The end: the page says so and offers nothing else.
  await page.waitForFunction(() => {
    const notice = document.getElementById('notice');
    return !notice.hidden && notice.textContent === 'Игра окончена';
  }, null, {timeout: deadlineMs, polling: 10});
  const afterEnd = await page.evaluate(() => {
    const event = new KeyboardEvent('keydown', {key: 'ArrowUp', bubbles: true, cancelable: true});
    window.dispatchEvent(event);
    return {
      taken: event.defaultPrevented,
      // The link to the licences stays; nothing else is there to press.
      controls: document.querySelectorAll('button, a:not(#notices), input, select, textarea').length,
    };
  });
  assert.equal(afterEnd.taken, false, 'the page still takes keys after the end');
  // Every key of the game was kept from the browser (no scrolling, no leaving the page) until the end.
  assert.deepEqual(await page.evaluate(() => window.keysSeen), [
    ['ArrowUp', true], ['ArrowLeft', true], ['x', true], ['Backspace', true], ['д', true],
    ['Enter', true], ['н', true], ['Enter', true], ['ArrowUp', false],
  ]);
  assert.equal(afterEnd.controls, 0, 'the page offers something after the end');
  return {readings, loadMs};
}

test('the page plays the whole game in Chromium on the real clock', {timeout: 180000}, async (t) => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const {loadMs} = await playThrough(page, `${origin}/`);
  const wasm = fs.statSync(path.join(pageDir, 'snake40.wasm')).size;
  const js = fs.statSync(path.join(pageDir, 'snake40.js')).size;
  t.diagnostic(`page: ${wasm} bytes of wasm + ${js} bytes of js; started in ${loadMs} ms`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the page shows its version and links NOTICES.txt, the GPL beside it', async () => {
  assert.ok(version, 'SNAKE40_VERSION is not set: run make test-web');
  const page = await browser.newPage();
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => document.getElementById('screen').dataset.wait === 'startPause',
                             null, {timeout: deadlineMs, polling: 10});
  const about = await page.evaluate(() => {
    const link = document.getElementById('notices');
    const linkBox = link.getBoundingClientRect();
    const screenBox = document.getElementById('screen').getBoundingClientRect();
    return {text: link.textContent, href: link.href, clear: linkBox.top >= screenBox.bottom,
            inside: linkBox.bottom <= window.innerHeight};
  });
  assert.equal(about.text, `snake40 ${version} · лицензии`);
  assert.equal(about.href, `${origin}/NOTICES.txt`);
  assert.ok(about.clear && about.inside, 'the link is not on its own line below the picture');
  // What the link leads to is the source tree's NOTICES, and the licence it names is beside it.
  const notices = await page.request.get(about.href);
  assert.equal(notices.status(), 200);
  assert.equal(await notices.text(), fs.readFileSync(path.join(root, 'NOTICES'), 'utf8'));
  const gpl = await page.request.get(`${origin}/GPL-2.0.txt`);
  assert.equal(gpl.status(), 200);
  assert.match(await gpl.text(), /GNU GENERAL PUBLIC LICENSE\s+Version 2, June 1991/);
  await page.close();
});

// The replay script that gives the program the same keys at the same points as the page did.
function replayScript(events, clock, pace) {
  const lines = [`clock ${clock}`, `pace ${pace}`];
  let frames = 0;
  let stage = 'before';
  const flush = () => {
    if (frames > 0) lines.push(`frames ${frames}`);
    frames = 0;
  };
  const keyLine = (e) => (e.kind === 'press' ? `press ${e.detail}` : `type "${e.detail}"`);
  for (let i = 0; i < events.length; ++i) {
    const e = events[i];
    // The keys taken by this call, which follow it in the record.
    const keys = [];
    while (i + 1 < events.length && ['press', 'type', 'down'].includes(events[i + 1].kind))
      keys.push(events[++i]);
    const pressLines = keys.filter((k) => k.kind !== 'down').map(keyLine);
    if (e.kind === 'collect') {
      if (stage === 'before') {
        lines.push(...pressLines);  // waiting before the start pause
      } else {
        stage = 'playing';
        if (pressLines.length > 0) {
          flush();
          lines.push(...pressLines);
        }
        ++frames;
      }
    } else if (e.kind === 'wait' && e.detail === 'startPause') {
      stage = 'playing';
      if (keys.length === 0) {
        lines.push('start');
      } else {
        const first = keys[0];
        lines.push(first.kind === 'down' ? 'start shift' : `start ${first.detail}`);
        lines.push(...keys.slice(1).filter((k) => k.kind !== 'down').map(keyLine));
      }
    } else if (e.kind === 'wait') {
      if (e.detail === 'flashFill' && stage === 'playing') {
        flush();
        stage = 'over';
      }
      if (pressLines.length > 0) {
        flush();
        lines.push(...pressLines);
      }
    } else {
      assert.fail(`the record holds a key outside any call: ${JSON.stringify(e)}`);
    }
  }
  flush();
  return lines.join('\n') + '\n';
}

// Which wait a reading shows: its kind and its number among the waits of that kind.
function waitOfReading(events, reading) {
  let last = null;
  const counts = {};
  for (let i = 0; i < reading.events; ++i) {
    if (events[i].kind !== 'wait') continue;
    counts[events[i].detail] = (counts[events[i].detail] || 0) + 1;
    last = `${events[i].detail}:${counts[events[i].detail]}`;
  }
  return last;
}

function writePpm(file, pixels) {
  const rgb = Buffer.alloc(320 * 200 * 3);
  pixels.forEach((p, i) => rgb.set(p >= 0 ? palette[p] : [0x80, 0x80, 0x80], i * 3));
  fs.writeFileSync(file, Buffer.concat([Buffer.from('P6\n320 200\n255\n'), rgb]));
}

test('the test page shows, pixel for pixel, what a replay of the same keys shows', {timeout: 180000},
     async (t) => {
  const clock = '12:00:00.00';
  const pace = 10;  // hundredths a frame: the real clock's pace
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const {readings} = await playThrough(page, `${origin}/test/?clock=${clock}&pace=${pace}`);
  const events = await page.evaluate(() => Module.snake40Test.events);
  await page.close();
  assert.deepEqual(errors, []);

  const script = replayScript(events, clock, pace);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'snake40-page-test-'));
  fs.writeFileSync(path.join(work, 'script.txt'), script);
  const byWait = new Map();
  for (const reading of readings) {
    const wait = waitOfReading(events, reading);
    if (wait && !byWait.has(wait)) byWait.set(wait, reading);
  }
  assert.ok(byWait.size >= 20, `only ${byWait.size} distinct pictures were read`);
  for (const kind of ['framePause', 'flashFill', 'keyWait'])
    assert.ok([...byWait.keys()].some((w) => w.startsWith(kind)), `no picture of a ${kind} was read`);
  const replayed = execFileSync(framedump, [path.join(work, 'script.txt'), work, ...byWait.keys()],
                                {encoding: 'utf8'});
  assert.match(replayed, /^over \d+\nnew game\nover \d+\n$/, 'the replay did not play the two games');

  const mismatched = [];
  for (const [wait, reading] of byWait) {
    const expected = fs.readFileSync(path.join(work, `${wait.replace(':', '-')}.bin`));
    let differing = 0;
    for (let i = 0; i < expected.length; ++i) if (expected[i] !== reading.pixels[i]) ++differing;
    if (differing > 0) {
      mismatched.push(`${wait}: ${differing} pixels differ`);
      writePpm(path.join(work, `${wait.replace(':', '-')}-page.ppm`), reading.pixels);
      writePpm(path.join(work, `${wait.replace(':', '-')}-replay.ppm`), [...expected]);
    }
  }
  t.diagnostic(`${byWait.size} pictures compared with the replay of: ${script.trim().split('\n').join('; ')}`);
  assert.deepEqual(mismatched, [], `the page and the replay differ (pictures and script in ${work})`);
  fs.rmSync(work, {recursive: true, force: true});
});
