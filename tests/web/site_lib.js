// site_lib.js -- the page as make web deploys it: its folder, its service worker, its manifest
//
// For the tests that serve a deployed page of their own (the install, the
// page with no network, a new build on the same origin).
'use strict';

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {root, pageDir, pollPage, startServer} = require('./page_lib.js');

const stampWorker = path.join(root, 'web', 'stamp_worker.cmake');

// The page as make web deploys it, into dir; with a mark, a build of other
// content (the mark in its index.html, its worker stamped again).
function deploy(dir, mark) {
  execFileSync('cmake', [`-DPAGE_DIR=${pageDir}`, `-DSITE_DIR=${dir}`, '-P', stampWorker], {stdio: 'pipe'});
  if (mark) {
    const index = path.join(dir, 'index.html');
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8')
                                .replace('<title>', `<meta name="snake40-build" content="${mark}">\n<title>`));
    execFileSync('cmake', [`-DPAGE_DIR=${dir}`, '-P', stampWorker], {stdio: 'pipe'});
  }
  return dir;
}

// The mark of the build the page loaded ('' for one without).
const buildMark = (page) => page.evaluate(() => {
  const mark = document.querySelector('meta[name="snake40-build"]');
  return mark ? mark.content : '';
});

// Once the worker is active and has taken the page over; with files, once it
// has also stored the page: that many files in its one cache.
async function waitForWorker(page, files = null) {
  const what = files === null ? 'the worker to take the page over'
                              : 'the worker to store the page and take it over';
  await pollPage(page, what, async (files) => {
    const registration = await navigator.serviceWorker.getRegistration();
    if (!(registration && registration.active && registration.active.state === 'activated' &&
          navigator.serviceWorker.controller))
      return false;
    if (files === null) return true;
    const names = await caches.keys();
    return names.length === 1 && (await (await caches.open(names[0])).keys()).length === files;
  }, files);
}

// Width and height of a PNG from its header.
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG', 'not a PNG');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

// The page deployed into dir, served until the test t ends and opened in a
// new page of browser: the server, the page, the address of the manifest the
// page links and the server's answer for it.
async function openManifest(t, browser, dir) {
  const server = await startServer({'/': deploy(dir)});
  t.after(() => server.stop());
  const page = await browser.newPage();
  await page.goto(`${server.origin}/`);
  const href = await page.evaluate(() => document.querySelector('link[rel="manifest"]').href);
  return {server, page, href, response: await page.request.get(href)};
}

module.exports = {deploy, buildMark, waitForWorker, pngSize, openManifest};
