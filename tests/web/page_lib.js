// page_lib.js -- what the page's tests share: the server, the browser, reading the canvas
//
// The tests serve the pages on 127.0.0.1, drive Debian's Chromium headless,
// read the canvas back as colour indexes and find what the game drew. The
// test page, whose clock the address fixes and which writes its run down as
// a replay script, is checked against the replay of that script, pixel for pixel.
//
// Paths come from the environment:
//   SNAKE40_PAGE_DIR       the page as it is deployed (default build-web/site/)
//   SNAKE40_TEST_PAGE_DIR  the test page (default build-web/test-page/)
//   SNAKE40_FRAMEDUMP      the replay's picture dumper (default build/snake40-framedump)
//   SNAKE40_FONT           console-data's alt-8x8.psf.gz
//   CHROMIUM               the browser (default /usr/bin/chromium)
//   SNAKE40_VERSION        the version the page must show (the build's project version)
'use strict';

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const {chromium} = require('playwright-core');

const root = path.resolve(__dirname, '..', '..');
const pageDir = process.env.SNAKE40_PAGE_DIR || path.join(root, 'build-web', 'site');
const testPageDir = process.env.SNAKE40_TEST_PAGE_DIR || path.join(root, 'build-web', 'test-page');
const framedump = process.env.SNAKE40_FRAMEDUMP || path.join(root, 'build', 'snake40-framedump');
const fontPath = process.env.SNAKE40_FONT || '/usr/share/consolefonts/alt-8x8.psf.gz';
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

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


const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

// What the tests serve unless told: / the page, /test/ the test page.
const bothPages = {'/': pageDir, '/test/': testPageDir};

// A static server of bothPages, or of the directories given (by the path
// each stands at). It keeps the path of every request it answered
// (requests), and can be stopped and started again on the same port (the
// origin a service worker belongs to).
async function startServer(dirs = bothPages, port = 0) {
  const requests = [];
  const sockets = new Set();
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    requests.push(url.pathname);
    const prefix = Object.keys(dirs).filter((p) => url.pathname.startsWith(p))
                         .sort((a, b) => b.length - a.length)[0];
    const dir = dirs[prefix];
    let name = url.pathname.slice(prefix.length - 1);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                             'Cache-Control': 'no-cache'});
    response.end(fs.readFileSync(file));
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  return {
    requests,
    port: server.address().port,
    origin: `http://127.0.0.1:${server.address().port}`,
    stop: () => new Promise((resolve) => {
      if (!server.listening) return resolve();
      for (const socket of sockets) socket.destroy();
      server.close(() => resolve());
    }),
  };
}

function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// For a test file: the two pages served and the browser started before its
// tests, and both stopped after them (the fields are set once they start).
function servedPages() {
  const {before, after} = require('node:test');
  const pages = {server: null, browser: null};
  before(async () => {
    checkBuilt();
    pages.server = await startServer();
    pages.browser = await launchBrowser();
  });
  after(async () => {
    if (pages.browser) await pages.browser.close();
    if (pages.server) await pages.server.stop();
  });
  return pages;
}

// For a test file that serves pages of its own: the browser started and a
// folder of the file's own (named from prefix) made before its tests, both
// gone after them (the fields are set once they start).
function browserAndFolder(prefix) {
  const {before, after} = require('node:test');
  const own = {browser: null, work: null};
  before(async () => {
    checkBuilt();
    own.browser = await launchBrowser();
    own.work = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  });
  after(async () => {
    if (own.browser) await own.browser.close();
    if (own.work) fs.rmSync(own.work, {recursive: true, force: true});
  });
  return own;
}

// For a program of its own (a bench, the README's screenshots): dirs served
// and the browser started while body({server, browser}) runs, both stopped after it.
async function withServedBrowser(dirs, body) {
  const server = await startServer(dirs);
  const browser = await launchBrowser();
  try {
    return await body({server, browser});
  } finally {
    await browser.close();
    await server.stop();
  }
}

function checkBuilt() {
  for (const file of [path.join(pageDir, 'snake40.wasm'), path.join(testPageDir, 'snake40.wasm'), framedump])
    assert.ok(fs.existsSync(file), `${file} is missing: run make test-web`);
}

// One reading of the page: the canvas as colour indexes (-1 for a colour
// outside the palette), and on the test page the wait it was in (KIND:N).
async function readPage(page) {
  return page.evaluate((palette) => {
    const canvas = document.getElementById('screen');
    if (window.Module && Module.snake40Page) Module.snake40Page.showMemory();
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
      at: test ? test.wait : '',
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

// Asks the page until check(arg), run in the page and maybe asynchronous, is true.
async function pollPage(page, what, check, arg) {
  const start = Date.now();
  while (Date.now() - start < deadlineMs) {
    if (await page.evaluate(check, arg)) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.fail(`timed out waiting for ${what}`);
}

// A new page of context (or of the browser, in a context of its own) with
// its page errors collected in errors.
async function watchedPage(context) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  return {page, errors};
}

// A watchedPage at address and at its start pause.
async function openAtStartPause(context, address) {
  const {page, errors} = await watchedPage(context);
  await page.goto(address);
  await waitForStartPause(page);
  return {page, errors};
}

// Whether a reading shows a new game under way: in play, the one head gone
// on from column 19 of row 12 to the right, the question gone.
function newGameUnderWay(reading) {
  const heads = headCells(reading.pixels);
  return reading.wait === 'framePause' && heads.length === 1 && heads[0].row === 12 && heads[0].column > 19 &&
         topLineColour(reading.pixels, prompt) < 0;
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

// Waits for the page's game to begin its start pause.
async function waitForStartPause(page) {
  await page.waitForFunction(() => {
    const canvas = document.getElementById('screen');
    return canvas && canvas.dataset.wait === 'startPause';
  }, null, {timeout: deadlineMs, polling: 10});
}

// The test page's replay script: the lines it wrote, and the frames run since the last.
async function pageScript(page) {
  return page.evaluate(() => {
    const test = Module.snake40Test;
    const lines = [...test.script];
    if (test.framesAfter > 0) lines.push(`frames ${test.framesAfter}`);
    return lines.join('\n') + '\n';
  });
}

// The keys the test page's script gives so far (keysOfScript).
const keysOf = async (page) => keysOfScript(await pageScript(page));

// The keys a script gives, in order: 'press KEY' for each key queued (a start
// KEY line among them), 'down ' for a key that ended the start pause and queued nothing.
function keysOfScript(script) {
  const keys = [];
  for (const line of script.split('\n')) {
    const [command, ...rest] = line.split(' ');
    const word = rest.join(' ');
    if (command === 'press') keys.push(`press ${word.split('  #')[0]}`);
    else if (command === 'type') keys.push(`press ${JSON.parse(word)}`);
    else if (command === 'start' && word === 'shift') keys.push('down ');
    else if (command === 'start' && word !== '') keys.push(`press ${word}`);
  }
  return keys;
}

function writePpm(file, pixels) {
  const rgb = Buffer.alloc(320 * 200 * 3);
  pixels.forEach((p, i) => rgb.set(p >= 0 ? palette[p] : [0x80, 0x80, 0x80], i * 3));
  fs.writeFileSync(file, Buffer.concat([Buffer.from('P6\n320 200\n255\n'), rgb]));
}

// Replays the test page's script headless and checks that every picture read
// from the canvas (one per wait) is the replay's, pixel for pixel. Returns
// the replay's event lines.
function compareWithReplay(t, script, readings, minimumPictures = 20) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'snake40-page-test-'));
  fs.writeFileSync(path.join(work, 'script.txt'), script);
  const byWait = new Map();
  for (const reading of readings) {
    const wait = reading.at || null;
    if (wait && !byWait.has(wait)) byWait.set(wait, reading);
  }
  assert.ok(byWait.size >= minimumPictures, `only ${byWait.size} distinct pictures were read`);
  const replayed = execFileSync(framedump, [path.join(work, 'script.txt'), work, ...byWait.keys()],
                                {encoding: 'utf8'});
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
  return {replayed, waits: [...byWait.keys()]};
}

module.exports = {
  root, pageDir, testPageDir, bothPages, framedump, deadlineMs, palette, glyphs, cp866, prompt,
  startServer, launchBrowser, checkBuilt, servedPages, browserAndFolder, withServedBrowser, readPage, cellShows,
  headCells, topLineColour, commonestColour, waitFor, pollPage, watchedPage, openAtStartPause, newGameUnderWay, pressLetter,
  waitForStartPause, pageScript, keysOf, keysOfScript, compareWithReplay,
};
