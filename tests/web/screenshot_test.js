// screenshot_test.js -- the page's screenshot key: a download of the canvas, and no key for the game
//
// Played on the test page, whose record says what each key did. Run by
// `make test-web` (paths as page_lib.js says).
'use strict';

const {test} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {waitForStartPause, servedPages, pageScript, keysOfScript, watchedPage} = require('./page_lib.js');

const pages = servedPages();

// F12 and Print Screen in the start pause each download the canvas as a PNG
// named by the date and time; neither ends the pause nor reaches any listener
// after the page's own, and the arrow pressed next is the key that ends it.
test('the screenshot key downloads the canvas and the game never sees it', {timeout: 120000},
     async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'snake40-page-shot-'));
  try {
    for (const key of ['F12', 'PrintScreen']) {
      const {page, errors} = await watchedPage(pages.browser);
      await page.goto(`${pages.server.origin}/test/?clock=12:00:00.00&pace=10`);
      await waitForStartPause(page);
      await page.evaluate(() => {
        window.keysSeen = [];
        for (const kind of ['keydown', 'keyup'])
          window.addEventListener(kind, (e) => window.keysSeen.push(`${kind} ${e.key}`));
      });
      const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press(key)]);
      assert.match(download.suggestedFilename(), /^snake40-\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d\.png$/);
      const file = path.join(folder, `${key}.png`);
      await download.saveAs(file);

      // The PNG, decoded by the browser, is the canvas pixel for pixel.
      const same = await page.evaluate(async (base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const picture = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
        const canvas = document.getElementById('screen');
        Module.snake40Page.showMemory();
        const drawn = new OffscreenCanvas(picture.width, picture.height).getContext('2d');
        drawn.drawImage(picture, 0, 0);
        const got = drawn.getImageData(0, 0, picture.width, picture.height).data;
        const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let differing = 0;
        for (let i = 0; i < shown.length; ++i) if (got[i] !== shown[i]) ++differing;
        return {width: picture.width, height: picture.height, differing,
                wait: canvas.dataset.wait};
      }, fs.readFileSync(file).toString('base64'));
      assert.deepEqual(same, {width: 320, height: 200, differing: 0, wait: 'startPause'}, key);
      assert.deepEqual(await page.evaluate(() => window.keysSeen), [], `${key} went on to the page`);

      await page.keyboard.press('ArrowRight');
      await page.waitForFunction(() => document.getElementById('screen').dataset.wait === 'framePause',
                                 null, {timeout: 30000, polling: 10});
      const script = await pageScript(page);
      assert.deepEqual(keysOfScript(script), ['press right'], `${key} reached the game: ${script}`);
      assert.deepEqual(errors, []);
      await page.close();
    }
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
});
