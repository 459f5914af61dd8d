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

const {test, before} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  pageDir, headCells, waitFor, waitForStartPause, startServer, browserAndFolder, pollPage, openAtStartPause,
} = require('./page_lib.js');
const {deploy, buildMark, waitForWorker, pngSize, openManifest} = require('./site_lib.js');

const own = browserAndFolder('snake40-offline-test-');

before(() => {
  for (const file of ['sw.js', 'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png'])
    assert.ok(fs.existsSync(path.join(pageDir, file)), `${pageDir}/${file} is missing: run make web`);
});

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
  const site = deploy(path.join(own.work, 'site'));
  let server = await startServer({'/': site});
  t.after(() => server.stop());
  const port = server.port;
  const context = await own.browser.newContext();
  const {page, errors} = await openAtStartPause(context, `${server.origin}/`);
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
  const rebuilt = deploy(path.join(own.work, 'rebuilt'), 'rebuilt');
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
  assert.equal(await buildMark(page), 'rebuilt', 'the stored page was not replaced by the new build');
  await plays(page);
  const now = await cacheNames(page);
  assert.equal(now.length, 1, `the old copy was kept beside the new one: ${now}`);
  assert.notEqual(now[0], stored[0]);
  assert.ok(server.requests.includes('/snake40.wasm'), 'the new build was not fetched');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the manifest names the page, its look and icons of 192 and 512 pixels', {timeout: 60000}, async (t) => {
  const {server, page, href, response} = await openManifest(t, own.browser, path.join(own.work, 'manifest-site'));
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
