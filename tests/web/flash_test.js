// flash_test.js -- the game-over flash as the page really draws it
//
// Before the page's own scripts run, every putImageData and drawImage on a
// canvas of the page is wrapped: after the draw, the canvas is read at the
// middle of each of the picture's 1000 cells, with the time. However the page
// draws (straight from the game's pixels or through a canvas of its own), the
// test sees every picture it put on the screen, 25 ms fills included. A game
// runs right into the wall; the draws go to the flash counter
// (tests/lib/flash_count.py): every fill when the help's switch chose the full
// flash (at least 20 changes in a second), at most three flashes and no red
// flash by default, and the same gentle flash under reduced motion even with
// the switch on.
//
// Run by `make test-web` (paths as page_lib.js says).
'use strict';

const {test} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const path = require('node:path');
const {deadlineMs, waitForStartPause, servedPages, watchedPage} = require('./page_lib.js');

const pages = servedPages();

function recordDraws() {
  window.snake40Draws = [];
  const note = (context) => {
    const canvas = context.canvas;
    if (!canvas || !canvas.isConnected || canvas.width === 0 || canvas.height === 0) return;
    const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const cells = [];
    for (let row = 0; row < 25; ++row) {
      for (let column = 0; column < 40; ++column) {
        const x = Math.floor((column * 8 + 4) * canvas.width / 320);
        const y = Math.floor((row * 8 + 4) * canvas.height / 200);
        const at = (y * canvas.width + x) * 4;
        cells.push([data[at], data[at + 1], data[at + 2]]);
      }
    }
    window.snake40Draws.push([performance.now(), cells]);
  };
  for (const name of ['putImageData', 'drawImage']) {
    const original = CanvasRenderingContext2D.prototype[name];
    CanvasRenderingContext2D.prototype[name] = function (...args) {
      const answer = original.apply(this, args);
      note(this);
      return answer;
    };
  }
}

// The most changes, flashes and red flashes in any one second, by the counter.
function flashCounts(draws) {
  const program = 'import json, sys\n' +
                  `sys.path.insert(0, ${JSON.stringify(path.join(__dirname, '..', 'lib'))})\n` +
                  'from flash_count import flash_counts\n' +
                  'print(json.dumps(flash_counts(json.load(sys.stdin))._asdict()))\n';
  return JSON.parse(execFileSync('python3', ['-c', program], {input: JSON.stringify(draws)}));
}

// The colours of the draws that showed one colour, not black: the fills seen.
function fills(draws) {
  const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
  return draws.map(([, cells]) => cells[0])
      .filter((colour, i) => !same(colour, [0, 0, 0]) && draws[i][1].every((cell) => same(cell, colour)));
}

const switchState = (page) => page.evaluate(() => ({
  checked: document.getElementById('flash-full').checked,
  disabled: document.getElementById('flash-full').disabled,
  saysReduced: !document.getElementById('flash-reduced').hidden,
}));

// Chooses the full flash with the help's switch, then asks for reduced
// motion as given, and starts the page again: the choice is remembered.
async function chooseFull(page, reducedMotion) {
  await waitForStartPause(page);
  await page.click('#help');
  await page.click('#flash-full');
  await page.click('#close');
  await page.emulateMedia({reducedMotion});
  await page.reload();
}

// Runs a game right into the wall: the draws of the page until the question.
async function drawsToTheQuestion(page) {
  await waitForStartPause(page);
  await page.evaluate(() => { window.snake40Draws = []; });
  await page.keyboard.press('ArrowRight');
  await page.waitForFunction(() => document.body.dataset.wait === 'keyWait', null,
                             {timeout: deadlineMs, polling: 50});
  return page.evaluate(() => window.snake40Draws);
}

const cases = [
  {name: 'by default the flash is gentle', full: false, reducedMotion: 'no-preference', shows: 'gentle',
   switchSays: {checked: false, disabled: false, saysReduced: false}},
  {name: 'the switch in the help chooses the full flash, remembered', full: true,
   reducedMotion: 'no-preference', shows: 'full', switchSays: {checked: true, disabled: false, saysReduced: false}},
  {name: 'under reduced motion the flash is gentle even with the switch on', full: true, reducedMotion: 'reduce',
   shows: 'gentle', switchSays: {checked: false, disabled: true, saysReduced: true}},
];

for (const {name, full, reducedMotion, shows, switchSays} of cases) {
  test(name, {timeout: 120000}, async () => {
    const context = await pages.browser.newContext();
    await context.addInitScript(recordDraws);
    const {page, errors} = await watchedPage(context);
    await page.goto(`${pages.server.origin}/`);
    if (full) await chooseFull(page, reducedMotion);
    else await page.emulateMedia({reducedMotion});
    const draws = await drawsToTheQuestion(page);
    assert.deepEqual(await switchState(page), switchSays, 'what the switch says');
    const counts = flashCounts(draws);
    const seen = fills(draws);
    console.log(`${name}: ${JSON.stringify(counts)}, ${seen.length} fills drawn`);
    if (shows === 'full') {
      assert.ok(counts.changes >= 20, `the full flash drew only ${counts.changes} changes in a second`);
      assert.ok(counts.red_flashes >= 1, 'the full flash drew no red flash');
    } else {
      assert.ok(counts.flashes <= 3, `${counts.flashes} flashes in a second`);
      assert.equal(counts.red_flashes, 0, 'a red flash');
      assert.ok(seen.length >= 2, `the flash drew ${seen.length} fills`);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });
}
