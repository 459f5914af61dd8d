// gamepad_test.js -- a game controller in the page, through a stand-in navigator.getGamepads
//
// A headless browser has no pads and fires no gamepadconnected event: the
// test page gets a pad of the standard layout before it loads, whose buttons
// and stick the test moves, and which the page reads on its animation
// frames as it reads a real one. What the canvas showed is checked against
// the replay of the keys that reached the game, as the page's other tests do.
// Run by `make test-web` (paths as page_lib.js says).
'use strict';

const {test} = require('node:test');
const assert = require('node:assert/strict');
const {
  headCells, waitFor, waitForStartPause, servedPages, compareWithReplay, pageScript, keysOfScript,
  topLineColour, prompt, watchedPage,
} = require('./page_lib.js');

const pages = servedPages();

async function openWithPad() {
  const {page, errors} = await watchedPage(pages.browser);
  await page.addInitScript(() => {
    const pad = {
      index: 0, id: 'stand-in pad', connected: true, mapping: 'standard', timestamp: 0,
      buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0})),
      axes: [0, 0, 0, 0],
    };
    window.testPad = pad;
    window.testPadPlugged = true;
    navigator.getGamepads = () => [window.testPadPlugged ? pad : null, null, null, null];
  });
  await page.goto(`${pages.server.origin}/test/?clock=12:00:00.00&pace=10`);
  await waitForStartPause(page);
  return {page, errors};
}

const south = 0, east = 1, start = 9, up = 12, down = 13, left = 14, right = 15;

// Holds the button for a few of the page's animation frames, then lets it go.
async function press(page, button) {
  await page.evaluate(async (b) => {
    const frames = (n) => new Promise((resolve) => {
      const next = () => (--n <= 0 ? resolve() : requestAnimationFrame(next));
      requestAnimationFrame(next);
    });
    window.testPad.buttons[b] = {pressed: true, touched: true, value: 1};
    await frames(3);
    window.testPad.buttons[b] = {pressed: false, touched: false, value: 0};
    await frames(3);
  }, button);
}

async function lean(page, x, y) {
  await page.evaluate(([ax, ay]) => { window.testPad.axes = [ax, ay, 0, 0]; }, [x, y]);
}

// A whole game with the pad alone: the d-pad ends the start pause and
// steers, Start holds the game until the next button (swallowed), the stick
// steers, the south button fires, and at the question it answers д for a
// new game. The pad pulled out mid-game leaves the keyboard steering.
test('a game played with a pad, checked against its replay', {timeout: 240000}, async (t) => {
  const {page, errors} = await openWithPad();
  const readings = [];
  const keep = (reading) => readings.push(reading);
  await press(page, right);
  await waitFor(page, 'the head to reach column 22', (r) => {
    const heads = headCells(r.pixels);
    return heads.length === 1 && heads[0].row === 12 && heads[0].column >= 22;
  }, keep);

  await press(page, start);
  await page.waitForFunction(() => !document.getElementById('paused').hidden, null,
                             {timeout: 30000, polling: 10});
  await press(page, start);  // Start again holds on
  await press(page, down);   // ends the pause, and is swallowed
  await page.waitForFunction(() => document.getElementById('paused').hidden, null,
                             {timeout: 30000, polling: 10});
  const atPause = await waitFor(page, 'the head after the pause', (r) => {
    const heads = headCells(r.pixels);
    return heads.length === 1 && heads;
  }, keep);
  assert.equal(atPause[0].row, 12, 'the button that ended the pause turned the snake');

  // Within the dead zone the stick points nowhere; past it, up.
  await lean(page, 0.3, -0.4);
  await waitFor(page, 'a few frames', (r) => {
    const heads = headCells(r.pixels);
    return heads.length === 1 && heads[0].column >= atPause[0].column + 2;
  }, keep);
  await lean(page, 0.2, -0.9);
  await press(page, south);
  await lean(page, 0, 0);
  // The pad goes; the keyboard steers on, into the wall above.
  await page.evaluate(() => { window.testPadPlugged = false; });
  await waitFor(page, 'the head to rise', (r) => {
    const heads = headCells(r.pixels);
    return heads.length === 1 && heads[0].row < 11;
  }, keep);
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowUp');
  await page.evaluate(() => { window.testPadPlugged = true; });
  await waitFor(page, 'the question', (r) => r.wait === 'keyWait', keep);
  // The d-pad and east type nothing into the answer but н; south answers д.
  await press(page, left);
  await press(page, south);
  await waitFor(page, 'a new game', (r) => {
    const heads = headCells(r.pixels);
    return r.wait === 'framePause' && heads.length === 1 && heads[0].row === 12 &&
           topLineColour(r.pixels, prompt) < 0;
  }, keep);
  const script = await pageScript(page);
  // Nothing from Start, the swallowed d-pad, the stick in its dead zone, nor
  // the d-pad at the question; the keyboard's two keys between.
  assert.deepEqual(keysOfScript(script), ['press right', 'press up', 'press space', 'press left',
                                          'press up', 'press д', 'press enter'], script);
  assert.deepEqual(errors, []);
  await page.close();
  compareWithReplay(t, script, readings, 10);
});

// At the question the east button answers н, which ends the game.
test('the east button answers н at the question', {timeout: 240000}, async () => {
  const {page, errors} = await openWithPad();
  await press(page, up);
  await waitFor(page, 'the question', (r) => r.wait === 'keyWait');
  await press(page, east);
  await page.waitForFunction(() => document.body.dataset.wait === 'ended', null,
                             {timeout: 60000, polling: 10});
  const keys = keysOfScript(await pageScript(page));
  assert.deepEqual(keys, ['press up', 'press н', 'press enter']);
  assert.deepEqual(errors, []);
  await page.close();
});
