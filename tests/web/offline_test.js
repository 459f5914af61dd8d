// offline_test.js -- the page installs, starts with no network, and a new build replaces it
//
// The page is served once and its service worker stores it; then the test's
// web server is stopped (playwright's offline switch does not cover the
// worker's own fetches) and the page must start and play from what was
// stored. A rebuilt page, served again on the same origin, must then take
// the stored one's place. The manifest's fields and icons are read as a
// browser installing the page reads them.
// Run by `make test-web` (paths as page_lib.js says).
'use strict';

const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {root, pageDir, headCells, waitFor, waitForStartPause, startServer, launchBrowser, checkBuilt} =
    require('./page_lib.js');

let browser;
let work;

before(async () => {
  checkBuilt();
  for (const file of ['sw.js', 'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png'])
    assert.ok(fs.existsSync(path.join(pageDir, file)), `${pageDir}/${file} is missing: run make web`);
  browser = await launchBrowser();
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'snake40-offline-test-'));
});

after(async () => {
  if (browser) await browser.close();
  if (work) fs.rmSync(work, {recursive: true, force: true});
});

// The page's files as make web deploys them, into dir.
function deploy(dir) {
  execFileSync('cmake', [`-DPAGE_DIR=${pageDir}`, `-DSITE_DIR=${dir}`, '-P',
                         path.join(root, 'web', 'stamp_worker.cmake')], {stdio: 'pipe'});
}

// Asks the page until check(arg), which may be asynchronous, is true.
async function pollPage(page, what, check, arg) {
  const start = Date.now();
  while (Date.now() - start < 30000) {
    if (await page.evaluate(check, arg)) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.fail(`timed out waiting for ${what}`);
}

// Once the worker has stored the page and taken the page over.
async function waitForWorker(page) {
  await pollPage(page, 'the worker to take the page over', async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return Boolean(registration && registration.active && registration.active.state === 'activated' &&
                   navigator.serviceWorker.controller);
  });
}

const cacheNames = (page) => page.evaluate(() => caches.keys());

async function plays(page) {
  await waitForStartPause(page);
  await page.keyboard.press('ArrowUp');
  await waitFor(page, 'the head to move up', (r) => {
    const heads = headCells(r.pixels);
    return heads.length === 1 && heads[0].row < 12;
  });
}

test('stored once, the page starts and plays with no server; a new build replaces it',
     {timeout: 180000}, async (t) => {
  const site = path.join(work, 'site');
  deploy(site);
  let server = await startServer({'/': site});
  t.after(() => server.stop());
  const port = server.port;
  const context = await browser.newContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${server.origin}/`);
  await waitForWorker(page);
  const stored = await cacheNames(page);
  assert.equal(stored.length, 1, `caches: ${stored}`);
  assert.match(stored[0], /^snake40-[0-9a-f]{16}$/);

  // No server: everything comes from the worker's store.
  await server.stop();
  const before = server.requests.length;
  await page.reload();
  await plays(page);
  assert.equal(server.requests.length, before, 'the stopped server was asked for something');

  // A rebuilt page with other content, served on the same origin, replaces the stored one.
  const rebuilt = path.join(work, 'rebuilt');
  deploy(rebuilt);
  fs.writeFileSync(path.join(rebuilt, 'index.html'),
                   fs.readFileSync(path.join(rebuilt, 'index.html'), 'utf8')
                       .replace('<title>', '<meta name="snake40-build" content="rebuilt">\n<title>'));
  execFileSync('cmake', [`-DPAGE_DIR=${rebuilt}`, '-P', path.join(root, 'web', 'stamp_worker.cmake')],
               {stdio: 'pipe'});
  server = await startServer({'/': rebuilt}, port);
  t.after(() => server.stop());
  // Loaded once more, the page finds the new worker, which stores the new
  // build, takes over and drops the old copy; the next load is the new build.
  await page.reload();
  await pollPage(page, 'the new build to be stored in place of the old', async (old) => {
    const names = await caches.keys();
    return names.length === 1 && names[0] !== old;
  }, stored[0]);
  await waitForWorker(page);
  await page.reload();
  assert.equal(await page.evaluate(() => {
    const build = document.querySelector('meta[name="snake40-build"]');
    return build && build.content;
  }), 'rebuilt', 'the stored page was not replaced by the new build');
  await plays(page);
  const now = await cacheNames(page);
  assert.equal(now.length, 1, `the old copy was kept beside the new one: ${now}`);
  assert.notEqual(now[0], stored[0]);
  assert.ok(server.requests.includes('/snake40.wasm'), 'the new build was not fetched');
  assert.deepEqual(errors, []);
  await context.close();
});

// Width and height of a PNG from its header.
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG', 'not a PNG');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

test('the manifest names the page, its look and icons of 192 and 512 pixels', {timeout: 60000}, async (t) => {
  const site = path.join(work, 'manifest-site');
  deploy(site);
  const server = await startServer({'/': site});
  t.after(() => server.stop());
  const page = await browser.newPage();
  await page.goto(`${server.origin}/`);
  const href = await page.evaluate(() => document.querySelector('link[rel="manifest"]').href);
  const response = await page.request.get(href);
  assert.equal(response.status(), 200);
  assert.match(response.headers()['content-type'], /^application\/manifest\+json/);
  const manifest = await response.json();
  assert.equal(manifest.name, 'snake40');
  assert.equal(manifest.short_name, 'snake40');
  assert.equal(new URL(manifest.start_url, href).href, `${server.origin}/`);
  assert.ok(['fullscreen', 'standalone'].includes(manifest.display), manifest.display);
  assert.equal(manifest.orientation, 'any');
  assert.equal(manifest.background_color, '#000000');
  assert.equal(manifest.theme_color, '#000000');
  const sizes = [];
  for (const icon of manifest.icons) {
    const image = await page.request.get(new URL(icon.src, href).href);
    assert.equal(image.status(), 200, icon.src);
    const [width, height] = pngSize(await image.body());
    assert.equal(icon.sizes, `${width}x${height}`, `${icon.src} is ${width}x${height}`);
    assert.equal(icon.type, 'image/png');
    sizes.push(icon.sizes);
  }
  assert.deepEqual(sizes.sort(), ['192x192', '512x512']);
  await page.close();
});
