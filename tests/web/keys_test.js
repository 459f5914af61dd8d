// keys_test.js -- the machine's keys in the page: Pause, and the keys the browser keeps
//
// Played on the test page, whose record says what each key did: a press that
// went into the queue, or a key that ended the start pause without one.
// Run by `make test-web` (paths as page_lib.js says).
'use strict';

const {test} = require('node:test');
const assert = require('node:assert/strict');
const {
  headCells, waitFor, openAtStartPause, servedPages, compareWithReplay, pageScript, keysOfScript,
} = require('./page_lib.js');

const clock = '12:00:00.00';
const pace = 10;

const pages = servedPages();

async function openTestPage() {
  const {page, errors} =
      await openAtStartPause(pages.browser, `${pages.server.origin}/test/?clock=${clock}&pace=${pace}`);
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => window.keysSeen.push([e.key, e.defaultPrevented]));
  });
  return {page, errors};
}

// The keys a page leaves to the browser still go down: each ends the start
// pause at once, as a key did on the PC, and the browser still has it.
test('a key the browser keeps ends the start pause', {timeout: 120000}, async () => {
  for (const key of ['Meta', 'CapsLock', 'F11', 'ContextMenu']) {
    const {page, errors} = await openTestPage();
    await page.keyboard.press(key);
    await page.waitForFunction(() => document.getElementById('screen').dataset.wait === 'framePause',
                               null, {timeout: 30000, polling: 10});
    const script = await pageScript(page);
    assert.ok(script.split('\n').includes('start shift'), `${key} did not end the start pause: ${script}`);
    assert.deepEqual(keysOfScript(script), ['down '], `${key} reached the game as a press: ${script}`);
    assert.deepEqual(await page.evaluate(() => window.keysSeen), [[key, false]],
                     `${key} was taken from the browser`);
    assert.deepEqual(errors, []);
    await page.close();
  }
});

// The PC's Pause key froze the machine until the next key, which it swallowed.
test('Pause stops the game until a key, which is swallowed', {timeout: 120000}, async (t) => {
  const {page, errors} = await openTestPage();
  const readings = [];
  const keep = (reading) => readings.push(reading);
  await page.keyboard.press('ArrowRight');
  await waitFor(page, 'the head to reach column 22', (r) => {
    const heads = headCells(r.pixels);
    return heads.length === 1 && heads[0].row === 12 && heads[0].column >= 22;
  }, keep);
  await page.keyboard.press('Pause');
  await page.waitForFunction(() => !document.getElementById('paused').hidden, null,
                             {timeout: 30000, polling: 10});
  const frozen = headCells((await waitFor(page, 'a picture', (r) => r, keep)).pixels);
  // «пауза» stands beside the picture, never on it.
  const placed = await page.evaluate(() => {
    const picture = document.getElementById('display').getBoundingClientRect();
    const word = document.getElementById('paused').getBoundingClientRect();
    return {text: document.getElementById('paused').textContent,
            overlaps: word.left < picture.right && word.right > picture.left &&
                      word.top < picture.bottom && word.bottom > picture.top,
            visible: word.width > 0 && word.height > 0};
  });
  assert.deepEqual(placed, {text: 'пауза', overlaps: false, visible: true});
  await new Promise((resolve) => setTimeout(resolve, 2000));
  assert.deepEqual(headCells((await waitFor(page, 'a picture', (r) => r, keep)).pixels), frozen,
                   'the head moved while the machine was paused');
  const scriptBefore = await pageScript(page);

  // Up ends the pause and is swallowed: the head goes on to the right.
  await page.keyboard.press('ArrowUp');
  await page.waitForFunction(() => document.getElementById('paused').hidden, null,
                             {timeout: 30000, polling: 10});
  await waitFor(page, 'the head to go on right after the pause', (r) => {
    const heads = headCells(r.pixels);
    if (heads.length !== 1) return;
    assert.equal(heads[0].row, 12, 'the swallowed Up turned the snake');
    return heads[0].column >= frozen[0].column + 2;
  }, keep);
  // The next Up turns it.
  await page.keyboard.press('ArrowUp');
  await waitFor(page, 'the head to turn up', (r) => {
    const heads = headCells(r.pixels);
    return heads.length === 1 && heads[0].row < 12;
  }, keep);
  const script = await pageScript(page);
  assert.deepEqual(keysOfScript(script), ['press right', 'press up'],
                   'Pause or the key that ended it reached the game');
  assert.ok(script.length > scriptBefore.length, 'the game did not go on after the pause');
  assert.deepEqual(await page.evaluate(() => window.keysSeen),
                   [['ArrowRight', true], ['Pause', true], ['ArrowUp', true], ['ArrowUp', true]]);
  assert.deepEqual(errors, []);
  await page.close();
  // What the page showed is what the replay of the keys that reached the game shows.
  compareWithReplay(t, script, readings, 5);
});
