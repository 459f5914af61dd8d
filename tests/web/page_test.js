// page_test.js -- plays snake40's page in Debian's Chromium, headless, as a player would
//
// Serves the page on 127.0.0.1, presses real keys (the Cyrillic letters as a
// Russian layout sends them), reads the canvas back and finds what the game
// drew: the head, the flash, the question, a new game, the end. On the test
// page, whose clock the address fixes and which writes its run down as a script,
// the same keys are then replayed headless and every picture read from the
// canvas must equal the replay's, pixel for pixel.
//
// Run by `make test-web` (paths as page_lib.js says).
'use strict';

const {test} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  root, pageDir, deadlineMs, palette, headCells, topLineColour, commonestColour, waitFor, pressLetter, prompt,
  newGameUnderWay, servedPages, compareWithReplay, pageScript, watchedPage,
} = require('./page_lib.js');

// The version the page must show (the build's project version).
const version = process.env.SNAKE40_VERSION;

const pages = servedPages();

// The whole game as a player meets it. Returns the readings taken.
async function playThrough(page, url) {
  const readings = [];
  const keep = (reading) => readings.push(reading);
  const started = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('screen').dataset.wait === 'startPause',
                             null, {timeout: deadlineMs, polling: 10});
  const loadMs = Date.now() - started;
  // Listening after the page does, the test sees whether the page kept each key from the browser.
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => window.keysSeen.push([e.key, e.defaultPrevented]));
  });

  // The first key ends the start pause and is the first key of play: up.
  await page.keyboard.press('ArrowUp');
  const turnRow = await waitFor(page, 'the head to move up from row 12', (r) => {
    const heads = headCells(r.pixels);
    if (heads.length === 1 && heads[0].column === 19 && heads[0].row < 12) return heads[0].row;
  }, keep);
  await page.keyboard.press('ArrowLeft');
  // It turns left on a row above the start and goes on along it.
  const seen = await waitFor(page, 'the head to move left', (r) => {
    const heads = headCells(r.pixels);
    if (heads.length === 1 && heads[0].column < 19) return heads[0];
  }, keep);
  assert.ok(seen.row <= turnRow, `the head turned left on row ${seen.row}, below row ${turnRow}`);
  // The left edge ends the game: the flash fills the screen with one colour after another.
  const flashColours = new Set();
  await waitFor(page, 'the flash', (r) => {
    if (r.wait !== 'flashFill') {
      const heads = headCells(r.pixels);
      if (heads.length === 1) assert.equal(heads[0].row, seen.row, 'the head left its row');
      return;
    }
    const {colour, share} = commonestColour(r.pixels);
    if (share > 0.5) flashColours.add(colour);
    return flashColours.size >= 2;
  }, keep);

  // The question, top left, on a cleared screen.
  const promptColour = await waitFor(page, 'the question', (r) => {
    if (r.wait !== 'keyWait') return;
    const colour = topLineColour(r.pixels, prompt);
    if (colour > 0) return colour;
  }, keep);
  // The caret stands after the question in the colour the next typed character takes.
  const caret = await page.evaluate(() => {
    const element = document.getElementById('caret');
    return {hidden: element.hidden, colour: getComputedStyle(element).backgroundColor,
            left: element.style.left, top: element.style.top};
  });
  assert.deepEqual(caret, {hidden: false, colour: `rgb(${palette[promptColour].join(', ')})`,
                           left: `${prompt.length * 2.5}%`, top: '3%'});
  // The line editor takes the keys of the page: a letter, and Backspace takes it back.
  await page.keyboard.press('x');
  await waitFor(page, 'x typed after the question', (r) =>
    r.wait === 'keyWait' && topLineColour(r.pixels, prompt + 'x') === promptColour, keep);
  await page.keyboard.press('Backspace');
  await waitFor(page, 'x taken back', (r) =>
    r.wait === 'keyWait' && topLineColour(r.pixels, prompt + 'x') < 0, keep);
  await pressLetter(page, 'д', 'KeyL', 76);
  await waitFor(page, 'д typed after the question', (r) =>
    r.wait === 'keyWait' && topLineColour(r.pixels, prompt + 'д') === promptColour, keep);
  await page.keyboard.press('Enter');

  // A new game: the head from column 19 of row 12 to the right, the question gone.
  await waitFor(page, 'a new game', newGameUnderWay, keep);
  // Left to itself it dies at the right edge, and the question comes again.
  await waitFor(page, 'the question again', (r) =>
    r.wait === 'keyWait' && topLineColour(r.pixels, prompt) > 0, keep);
  await pressLetter(page, 'н', 'KeyY', 89);
  await waitFor(page, 'н typed after the question', (r) =>
    r.wait === 'keyWait' && topLineColour(r.pixels, prompt + 'н') > 0, keep);
  await page.keyboard.press('Enter');

  // The end: the page says so and offers nothing else.
  await page.waitForFunction(() => {
    const notice = document.getElementById('notice');
    return !notice.hidden && notice.textContent === 'Игра окончена';
  }, null, {timeout: deadlineMs, polling: 10});
  const afterEnd = await page.evaluate(() => {
    const event = new KeyboardEvent('keydown', {key: 'ArrowUp', bubbles: true, cancelable: true});
    window.dispatchEvent(event);
    // The link to the licences, the help and the game's recording stay; nothing else is there to
    // press but «Играть снова».
    const shown = [...document.querySelectorAll('button, a, input, select, textarea')]
        .filter((element) => element.getClientRects().length > 0 && element.id !== 'notices' &&
                             element.id !== 'help');
    const mine = (element) => element.closest('#records');
    return {taken: event.defaultPrevented,
            controls: shown.filter((element) => !mine(element)).map((element) => element.textContent),
            recording: shown.filter(mine).map((element) => element.textContent)};
  });
  assert.equal(afterEnd.taken, false, 'the page still takes keys after the end');
  // Every key of the game was kept from the browser (no scrolling, no leaving the page) until the end.
  assert.deepEqual(await page.evaluate(() => window.keysSeen), [
    ['ArrowUp', true], ['ArrowLeft', true], ['x', true], ['Backspace', true], ['д', true],
    ['Enter', true], ['н', true], ['Enter', true], ['ArrowUp', false],
  ]);
  assert.deepEqual(afterEnd.controls, ['Играть снова'], 'the page offers more than to play again');
  assert.deepEqual(afterEnd.recording, ['Сохранить запись', 'Поделиться', 'Открыть запись'],
                   'the game\'s recording is not offered');
  return {readings, loadMs};
}

test('the page plays the whole game in Chromium on the real clock', {timeout: 180000}, async (t) => {
  const {page, errors} = await watchedPage(pages.browser);
  const {loadMs} = await playThrough(page, `${pages.server.origin}/`);
  const wasm = fs.statSync(path.join(pageDir, 'snake40.wasm')).size;
  const js = fs.statSync(path.join(pageDir, 'snake40.js')).size;
  t.diagnostic(`page: ${wasm} bytes of wasm + ${js} bytes of js; started in ${loadMs} ms`);
  // «Играть снова» starts the program afresh: the start pause again.
  await page.click('#again');
  await page.waitForFunction(() => document.getElementById('screen').dataset.wait === 'startPause' &&
                                   document.getElementById('notice').hidden,
                             null, {timeout: deadlineMs, polling: 10});
  assert.deepEqual(errors, []);
  await page.close();
});


test('the page shows its version and links NOTICES.txt, the GPL beside it', async () => {
  assert.ok(version, 'SNAKE40_VERSION is not set: run make test-web');
  const page = await pages.browser.newPage();
  await page.goto(`${pages.server.origin}/`);
  await page.waitForFunction(() => document.getElementById('screen').dataset.wait === 'startPause',
                             null, {timeout: deadlineMs, polling: 10});
  // The link stands in the help, away from the game's controls.
  await page.click('#help');
  const about = await page.evaluate(() => {
    const link = document.getElementById('notices');
    link.scrollIntoView({block: 'center'});  // at the help's end, read as a reader scrolls to it
    const linkBox = link.getBoundingClientRect();
    const guideBox = document.getElementById('guide').getBoundingClientRect();
    return {text: link.textContent, href: link.href, clear: linkBox.top >= guideBox.top && linkBox.height > 0, box: [linkBox.top, linkBox.bottom, guideBox.top, innerHeight],
            inside: linkBox.bottom <= window.innerHeight};
  });
  assert.equal(about.text, `snake40 ${version} · лицензии`);
  assert.equal(about.href, `${pages.server.origin}/NOTICES.txt`);
  assert.ok(about.clear && about.inside, `the link is not shown in the help (${about.box})`);
  // What the link leads to is the source tree's NOTICES, and the licence it names is beside it.
  const notices = await page.request.get(about.href);
  assert.equal(notices.status(), 200);
  assert.equal(await notices.text(), fs.readFileSync(path.join(root, 'NOTICES'), 'utf8'));
  const gpl = await page.request.get(`${pages.server.origin}/GPL-2.0.txt`);
  assert.equal(gpl.status(), 200);
  assert.match(await gpl.text(), /GNU GENERAL PUBLIC LICENSE\s+Version 2, June 1991/);
  await page.close();
});

test('the test page shows, pixel for pixel, what a replay of the same keys shows', {timeout: 180000},
     async (t) => {
  const clock = '12:00:00.00';
  const pace = 10;  // hundredths a frame: the real clock's pace
  const {page, errors} = await watchedPage(pages.browser);
  const {readings} = await playThrough(page, `${pages.server.origin}/test/?clock=${clock}&pace=${pace}`);
  const script = await pageScript(page);
  await page.close();
  assert.deepEqual(errors, []);

  const {replayed, waits} = compareWithReplay(t, script, readings);
  for (const kind of ['framePause', 'flashFill', 'keyWait'])
    assert.ok(waits.some((w) => w.startsWith(kind)), `no picture of a ${kind} was read`);
  assert.match(replayed, /^over \d+\nnew game\nover \d+\n$/, 'the replay did not play the two games');
});
