// page_screenshots.js -- the page in play on a phone upright, a phone on its side and a tablet, as PNGs
//
//   node page_screenshots.js OUT_DIR
//
// Serves the pages and opens the test page in touch contexts of Debian's
// Chromium at 360x740, 740x360 and 820x1180. The page's timers run on a
// clock the program moves itself, and the game is played as
// docs/screenshots/page/playing.script plays it (its clock, pace, keys and
// frames), so every run shows the same moment: the snake turning among
// bananas, bombs and prizes, the status row below. The script the page writes
// down is checked against those lines before each picture is taken, and the
// picture is OUT_DIR/playing-WIDTHxHEIGHT.png.
// `make screenshots-page` writes docs/screenshots/page/ with it.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const {root, pageScript, bothPages, withServedBrowser, watchedPage} = require('./page_lib.js');
const {touchContext} = require('./touch_lib.js');

const sizes = [
  {width: 360, height: 740, scale: 2},
  {width: 740, height: 360, scale: 2},
  {width: 820, height: 1180, scale: 2},
];
const keys = {up: 'ArrowUp', down: 'ArrowDown', left: 'ArrowLeft', right: 'ArrowRight', space: ' ', shift: 'Shift'};
// Moves of the page's clock: far shorter than a frame, so that no frame pause is stepped over.
const stepMs = 5;
const roomMs = 60000;

// The script's clock and pace, and its start, keys and frames (its comments left out).
function playedLines(file) {
  const lines = fs.readFileSync(file, 'utf8').split('\n').map((line) => line.trim())
      .filter((line) => /^(clock|pace|start|press|frames) /.test(line));
  const setting = (name) => lines.find((line) => line.startsWith(`${name} `)).split(' ')[1];
  return {clock: setting('clock'), pace: setting('pace'),
          moves: lines.filter((line) => !/^(clock|pace) /.test(line))};
}

// The number of the frame pause the test page is in (0 before the first).
const framePause = (page) => page.evaluate(() => {
  const at = /^framePause:(\d+)$/.exec(window.Module && Module.snake40Test ? Module.snake40Test.wait : '');
  return at ? Number(at[1]) : 0;
});

// Moves the page's clock until check() holds.
async function runUntil(page, what, check) {
  for (let ranMs = 0; ranMs < roomMs; ranMs += stepMs) {
    if (await check()) return;
    await page.clock.runFor(stepMs);
  }
  throw new Error(`the page never reached ${what}`);
}

async function shoot(browser, origin, played, size, out) {
  const context = await touchContext(browser, size.width, size.height, size.scale);
  const {page, errors} = await watchedPage(context);
  await page.clock.install({time: 0});
  await page.clock.pauseAt(1000);
  await page.goto(`${origin}/test/?clock=${played.clock}&pace=${played.pace}`);
  await runUntil(page, 'the start pause', () => page.evaluate(() =>
    document.getElementById('screen').dataset.wait === 'startPause'));
  let frame = 0;
  for (const move of played.moves) {
    const [command, word] = move.split(' ');
    if (command === 'start' || command === 'press') {
      await page.keyboard.press(keys[word]);
    } else {
      frame += Number(word);
      await runUntil(page, `frame ${frame}`, async () => (await framePause(page)) >= frame);
    }
  }
  const written = (await pageScript(page)).trim().split('\n').filter((line) => !/^(clock|pace) /.test(line));
  if (written.join('\n') !== played.moves.join('\n'))
    throw new Error(`at ${size.width}x${size.height} the page played\n${written.join('\n')}`);
  if (errors.length > 0) throw new Error(errors.join('\n'));
  await page.screenshot({path: out});
  await context.close();
}

async function main() {
  const outDir = process.argv[2];
  if (!outDir) throw new Error('usage: node page_screenshots.js OUT_DIR');
  const played = playedLines(path.join(root, 'docs', 'screenshots', 'page', 'playing.script'));
  fs.mkdirSync(outDir, {recursive: true});
  await withServedBrowser(bothPages, async ({server, browser}) => {
    for (const size of sizes) {
      const out = path.join(outDir, `playing-${size.width}x${size.height}.png`);
      await shoot(browser, server.origin, played, size, out);
      console.log(out);
    }
  });
}

main().catch((error) => {
  console.error(`page_screenshots: ${error.message}`);
  process.exit(1);
});
