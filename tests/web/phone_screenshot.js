// phone_screenshot.js -- the page on a phone held upright, with its pad, as a PNG
//
//   node phone_screenshot.js OUT.png
//
// Serves the page, opens it in a 390x844 touch context of Debian's Chromium,
// steers the snake round a square with a swipe and the pad for some 16
// seconds of play, and takes the screen.
// `make screenshot-phone` writes docs/screenshots/page/phone.png with it.
'use strict';

const {pageDir, testPageDir, headCells, waitFor, waitForStartPause, startServer, launchBrowser} =
    require('./page_lib.js');

async function main() {
  const out = process.argv[2];
  if (!out) throw new Error('usage: node phone_screenshot.js OUT.png');
  const server = await startServer({'/': pageDir, '/test/': testPageDir});
  const browser = await launchBrowser();
  try {
    const context = await browser.newContext({
      viewport: {width: 390, height: 844}, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
    });
    const page = await context.newPage();
    // The test page's clock makes the same bananas every time.
    await page.goto(`${server.origin}/test/?clock=12:00:00.00&pace=10`);
    await waitForStartPause(page);
    const cdp = await context.newCDPSession(page);
    const at = (x, y) => [{x, y, id: 1}];
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: at(195, 150)});
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: at(195, 100)});
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    // Round a square of eight cells a side until bananas and bombs come out.
    const corners = [['ArrowLeft', (h) => h.row <= 4], ['ArrowDown', (h) => h.column <= 11],
                     ['ArrowRight', (h) => h.row >= 12], ['ArrowUp', (h) => h.column >= 19]];
    for (let round = 0; round < 5; ++round) {
      for (const [key, reached] of corners) {
        await waitFor(page, `the corner before ${key}`, (r) => {
          const heads = headCells(r.pixels);
          return heads.length === 1 && reached(heads[0]);
        });
        await page.tap(`#pad [data-key="${key}"]`);
      }
    }
    await page.screenshot({path: out});
    await context.close();
  } finally {
    await browser.close();
    await server.stop();
  }
}

main().catch((error) => {
  console.error(`phone_screenshot: ${error.message}`);
  process.exit(1);
});
