// layout_test.js -- the page's built-in Cyrillic layout, switched by Right Ctrl alone
//
// A US keyboard (playwright's): Right Ctrl pressed and let go switches the
// layout and the page says «РУС» beside the picture; the L key then types д,
// so the question can be answered. Right Ctrl with an arrow is Ctrl with the
// arrow and switches nothing. Played on the test page; its record of presses
// is replayed and every picture compared.
// Run by `make test-web` (paths as page_lib.js says).
'use strict';

const {test} = require('node:test');
const assert = require('node:assert/strict');
const {
  topLineColour, waitFor, openAtStartPause, newGameUnderWay, prompt, servedPages, compareWithReplay,
  pageScript, keysOfScript,
} = require('./page_lib.js');

const clock = '12:00:00.00';
const pace = 10;

const pages = servedPages();

const layoutShown = (page) => page.evaluate(() => {
  const layout = document.getElementById('layout');
  const picture = document.getElementById('display').getBoundingClientRect();
  const word = layout.getBoundingClientRect();
  return {
    shown: !layout.hidden && word.width > 0,
    text: layout.textContent,
    onPicture: word.left < picture.right && word.right > picture.left && word.top < picture.bottom &&
               word.bottom > picture.top,
  };
});

test('Right Ctrl alone switches to the Cyrillic layout: L types д and answers the question',
     {timeout: 180000}, async (t) => {
  const {page, errors} =
      await openAtStartPause(pages.browser, `${pages.server.origin}/test/?clock=${clock}&pace=${pace}`);
  const readings = [];
  const keep = (reading) => readings.push(reading);
  assert.equal((await layoutShown(page)).shown, false, 'the layout is on at the start');

  // Right Ctrl goes down as a Ctrl alone: it ends the start pause; let go, it switches.
  await page.keyboard.press('ControlRight');
  await waitFor(page, 'play', (r) => r.wait === 'framePause', keep);
  assert.deepEqual(await layoutShown(page), {shown: true, text: 'РУС', onPicture: false});
  await page.keyboard.press('KeyL');
  // Right Ctrl with an arrow is Ctrl with the arrow, and switches nothing.
  await page.keyboard.down('ControlRight');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.up('ControlRight');
  assert.equal((await layoutShown(page)).shown, true, 'Right Ctrl with an arrow switched the layout');

  const promptColour = await waitFor(page, 'the question', (r) => {
    if (r.wait !== 'keyWait') return;
    const colour = topLineColour(r.pixels, prompt);
    if (colour > 0) return colour;
  }, keep);
  await page.keyboard.press('KeyL');
  await waitFor(page, 'д typed with the L key', (r) =>
    r.wait === 'keyWait' && topLineColour(r.pixels, prompt + 'д') === promptColour, keep);
  await page.keyboard.press('Enter');
  await waitFor(page, 'a new game', newGameUnderWay, keep);

  // Switched back, L is l again.
  await page.keyboard.press('ControlRight');
  await page.waitForFunction(() => document.getElementById('layout').hidden, null, {timeout: 30000});
  await page.keyboard.press('KeyL');
  await waitFor(page, 'the second question', (r) =>
    r.wait === 'keyWait' && topLineColour(r.pixels, prompt) > 0, keep);

  const script = await pageScript(page);
  assert.deepEqual(keysOfScript(script),
                   ['down ', 'press д', 'press ctrl-left', 'press д', 'press enter', 'press l']);
  assert.deepEqual(errors, []);
  await page.close();
  compareWithReplay(t, script, readings, 10);
});
