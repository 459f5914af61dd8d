// install_test.js -- the first visit downloads each file once, a new build is offered between games,
// an unknown address with no network gives the page, and the manifest is one an app store shows
//
// The page is deployed as make web deploys it into a folder of the test's own
// and served on 127.0.0.1; the server's log of requests is the page's
// downloads. A second build (the page with a mark in it, its worker stamped
// again) is served on the same origin for the update.
// Run by `make test-web` (paths as page_lib.js says).
'use strict';

const {test} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {root, deadlineMs, waitForStartPause, startServer, browserAndFolder, pollPage, openAtStartPause} =
    require('./page_lib.js');
const {deploy, buildMark, waitForWorker, pngSize, openManifest} = require('./site_lib.js');

const own = browserAndFolder('snake40-install-test-');

// The files the worker stores, as the server's paths: what a first visit must download, once each.
function storedPaths(dir) {
  const worker = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  return [...worker.matchAll(/\['([^']+)', '[0-9a-f]{64}'\]/g)].map(([, file]) => (file === './' ? '/' : `/${file}`));
}

const offerShown = (page) => page.evaluate(() => {
  const offer = document.getElementById('update');
  return offer.textContent === 'Новая версия — обновить' && !offer.hidden && offer.getClientRects().length > 0;
});

test('the first visit downloads each file once, and with no network any address of the page gives the page',
     {timeout: 120000}, async (t) => {
  const site = deploy(path.join(own.work, 'first'));
  const server = await startServer({'/': site});
  t.after(() => server.stop());
  const context = await own.browser.newContext();
  const {page, errors} = await openAtStartPause(context, `${server.origin}/`);
  const files = storedPaths(site);
  await waitForWorker(page, files.length);
  const counts = {};
  for (const request of server.requests) counts[request] = (counts[request] || 0) + 1;
  const expected = Object.fromEntries([...files, '/sw.js'].map((file) => [file, 1]));
  assert.deepEqual(counts, expected, 'the first visit\'s requests');

  // No server: an address the page does not know leads to the page, which plays.
  await server.stop();
  for (const address of ['/', '/no/such/page', '/index.html?from=a-link']) {
    await page.goto(`${server.origin}${address}`);
    await waitForStartPause(page);
    assert.equal(new URL(page.url()).pathname, '/', `${address} led elsewhere`);
  }
  await page.keyboard.press('ArrowUp');
  await page.waitForFunction(() => document.body.dataset.wait === 'framePause', null, {timeout: deadlineMs});
  assert.deepEqual(errors, []);
  await context.close();
});

test('a new build is offered between games and a tap there loads it, never during a game', {timeout: 180000},
     async (t) => {
  const first = deploy(path.join(own.work, 'old'));
  let server = await startServer({'/': first});
  t.after(() => server.stop());
  const port = server.port;
  const context = await own.browser.newContext();
  const {page, errors} = await openAtStartPause(context, `${server.origin}/`);
  await waitForWorker(page, storedPaths(first).length);
  // The first visit's worker is the page's own build: nothing to offer.
  await page.keyboard.press('ArrowUp');
  await page.waitForFunction(() => document.body.dataset.wait === 'keyWait', null, {timeout: deadlineMs});
  assert.equal(await offerShown(page), false, 'the first visit offers a new build');

  // A new build on the same origin: the next visit finds it, stores it and takes over,
  // while the page keeps the build it loaded.
  await server.stop();
  const second = deploy(path.join(own.work, 'new'), 'new');
  server = await startServer({'/': second}, port);
  await page.reload();
  await waitForStartPause(page);
  const newCache = 'snake40-' + /const cacheName = 'snake40-([0-9a-f]{16})'/.exec(
      fs.readFileSync(path.join(second, 'sw.js'), 'utf8'))[1];
  await pollPage(page, 'the new build to be stored and take over', async (name) => {
    const names = await caches.keys();
    return names.length === 1 && names[0] === name &&
           (await navigator.serviceWorker.getRegistration()).active.state === 'activated';
  }, newCache);
  await pollPage(page, 'the page to know of the new build', () => Boolean(navigator.serviceWorker.controller));
  // During the game: no offer, and a tap on where it would be loads nothing.
  for (const during of ['startPause', 'framePause']) {
    if (during === 'framePause') await page.keyboard.press('ArrowUp');
    await page.waitForFunction((wait) => document.body.dataset.wait === wait, during, {timeout: deadlineMs});
    assert.equal(await offerShown(page), false, `a new build is offered in ${during}`);
    await page.evaluate(() => document.getElementById('update').click());
    assert.equal(await buildMark(page), '', `the new build was loaded during ${during}`);
  }
  // At the question, between games, it is offered; a tap loads it.
  await page.waitForFunction(() => document.body.dataset.wait === 'keyWait', null, {timeout: deadlineMs});
  await pollPage(page, 'the offer at the question', () => {
    const offer = document.getElementById('update');
    return !offer.hidden;
  });
  assert.equal(await offerShown(page), true);
  assert.equal(await buildMark(page), '', 'the page changed build before the tap');
  await Promise.all([page.waitForNavigation({timeout: deadlineMs}), page.click('#update')]);
  await waitForStartPause(page);
  assert.equal(await buildMark(page), 'new', 'the tap did not load the new build');
  assert.equal(await offerShown(page), false);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the manifest has an id, a maskable icon and screenshots the replay made', {timeout: 60000}, async (t) => {
  const {server, page, href, response} = await openManifest(t, own.browser, path.join(own.work, 'manifest'));
  const manifest = await response.json();
  assert.equal(new URL(manifest.id, new URL(manifest.start_url, href)).href, `${server.origin}/`);
  const maskable = manifest.icons.filter((icon) => icon.purpose.split(' ').includes('maskable'));
  assert.equal(maskable.length, 1, 'no maskable icon');
  const [width, height] = pngSize(await (await page.request.get(new URL(maskable[0].src, href).href)).body());
  assert.equal(maskable[0].sizes, `${width}x${height}`);
  assert.ok(width >= 512, `the maskable icon is ${width} pixels`);
  // The screenshots are the replay's pictures of the README's scripts.
  const shots = manifest.screenshots.map((shot) => path.basename(shot.src));
  assert.deepEqual(shots.sort(), ['playing.png', 'question.png']);
  for (const shot of manifest.screenshots) {
    const bytes = await (await page.request.get(new URL(shot.src, href).href)).body();
    assert.equal(shot.sizes, pngSize(bytes).join('x'), shot.src);
    assert.equal(shot.type, 'image/png');
    assert.ok(shot.label, `${shot.src} has no label`);
    assert.ok(bytes.equals(fs.readFileSync(path.join(root, 'docs', 'screenshots', path.basename(shot.src)))),
              `${shot.src} is not the replay's picture`);
  }
  assert.ok(manifest.screenshots.some((shot) => shot.form_factor === 'wide'), 'no screenshot for a wide screen');
  await page.close();
});
