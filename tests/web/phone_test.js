// phone_test.js -- the page on a phone: swipes, taps, the pad, the pause button, the question by touch
//
// A mobile context with a touch screen, 390x844 in portrait and 844x390 in
// landscape. Swipes go through CDP's Input.dispatchTouchEvent (playwright's
// touchscreen only taps). Played on the test page, whose record holds the
// presses the touches made: the replay of those presses must show every
// picture read from the canvas, pixel for pixel.
// Run by `make test-web` (paths as page_lib.js says).
'use strict';

const {test} = require('node:test');
const assert = require('node:assert/strict');
const {
  deadlineMs, headCells, topLineColour, waitFor, waitForStartPause, prompt,
  servedPages, compareWithReplay, pageScript, keysOfScript, newGameUnderWay,
} = require('./page_lib.js');
const {touchContext, openTouchPage, slide, box, middleOf, tapElement, overlaps} = require('./touch_lib.js');

const clock = '12:00:00.00';
const pace = 10;

const pages = servedPages();

// A phone held the given way, on the test page at its start pause. Its
// Screen Wake Lock records what the page asks of it.
async function openPhone(width, height) {
  const context = await touchContext(pages.browser, width, height, 3);
  await context.addInitScript(() => {
    window.wakeLockLog = [];
    const lock = {
      released: false,
      listeners: [],
      addEventListener(type, listener) { this.listeners.push(listener); },
      release() {
        window.wakeLockLog.push('release');
        this.released = true;
        this.listeners.forEach((listener) => listener());
        return Promise.resolve();
      },
    };
    Object.defineProperty(navigator, 'wakeLock', {value: {
      request(type) {
        window.wakeLockLog.push(`request ${type}`);
        return Promise.resolve(lock);
      },
    }});
  });
  const {page, cdp, errors} = await openTouchPage(context, `${pages.server.origin}/test/?clock=${clock}&pace=${pace}`);
  await waitForStartPause(page);
  return {context, page, cdp, errors};
}

const tap = (cdp, x, y) => slide(cdp, [[x, y]]);

// Where the page stands: a swipe must not scroll it nor zoom it.
const offsets = (page) => page.evaluate(() => ({
  x: window.scrollX, y: window.scrollY, scale: visualViewport.scale,
  top: visualViewport.offsetTop, left: visualViewport.offsetLeft,
}));

const questionShown = async (page) => (await box(page, '#question')).shown;

test('in portrait, swipes, taps, the pad and the question\'s keys play the whole game',
     {timeout: 240000}, async (t) => {
  const {context, page, cdp, errors} = await openPhone(390, 844);
  const readings = [];
  const keep = (reading) => readings.push(reading);
  const picture = await box(page, '#display');
  const middle = middleOf(picture);
  const start = await offsets(page);

  // The pad below the picture, each target at least 48 pixels; no question keys.
  assert.equal(Math.round(picture.width), 390, 'the picture does not take the width');
  for (const selector of ['#pad [data-key="ArrowUp"]', '#pad [data-key="ArrowDown"]',
                          '#pad [data-key="ArrowLeft"]', '#pad [data-key="ArrowRight"]', '#fire', '#pause']) {
    const target = await box(page, selector);
    assert.ok(target.shown, `${selector} is not shown`);
    assert.ok(target.width >= 48 && target.height >= 48, `${selector} is ${target.width}x${target.height}`);
    assert.ok(!overlaps(target, picture), `${selector} stands on the picture`);
  }
  assert.equal(await questionShown(page), false, 'the question\'s keys show during the start pause');

  // A swipe up ends the start pause, and its Up is the first key of play.
  await slide(cdp, [middle, [middle[0], middle[1] - 60]]);
  const turnRow = await waitFor(page, 'the head to move up', (r) => {
    const heads = headCells(r.pixels);
    if (heads.length === 1 && heads[0].column === 19 && heads[0].row < 12) return heads[0].row;
  }, keep);
  await tap(cdp, middle[0], middle[1]);  // fire (no rounds yet: nothing to see)
  await tapElement(page, cdp, '#pad [data-key="ArrowLeft"]');
  const seen = await waitFor(page, 'the head to move left', (r) => {
    const heads = headCells(r.pixels);
    if (heads.length === 1 && heads[0].column < 19) return heads[0];
  }, keep);
  assert.ok(seen.row <= turnRow);
  assert.equal(await questionShown(page), false, 'the question\'s keys show during play');

  // During the flash, swipes and taps press nothing.
  await waitFor(page, 'the flash', (r) => r.wait === 'flashFill', keep);
  await slide(cdp, [middle, [middle[0], middle[1] + 60]]);
  await tap(cdp, middle[0], middle[1]);
  await tapElement(page, cdp, '#fire');
  assert.equal(await questionShown(page), false, 'the question\'s keys show during the flash');

  const promptColour = await waitFor(page, 'the question', (r) => {
    if (r.wait !== 'keyWait') return;
    const colour = topLineColour(r.pixels, prompt);
    if (colour > 0) return colour;
  }, keep);
  assert.equal(await questionShown(page), true, 'the question\'s keys are not shown at the question');
  assert.equal((await box(page, '#pad')).shown, false, 'the pad shows at the question');
  // A tap on the picture types no blank into the answer.
  await tap(cdp, middle[0], middle[1]);
  // The device's keyboard: its input takes the focus and what it types is typed.
  await tapElement(page, cdp, '#keyboard');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typed');
  await page.keyboard.insertText('x');
  await waitFor(page, 'x typed by the device keyboard', (r) =>
    r.wait === 'keyWait' && topLineColour(r.pixels, prompt + 'x') === promptColour, keep);
  assert.equal(await page.evaluate(() => document.getElementById('typed').value), '');
  await tapElement(page, cdp, '#question [data-answer="Backspace"]');
  await waitFor(page, 'x taken back', (r) =>
    r.wait === 'keyWait' && topLineColour(r.pixels, prompt + 'x') < 0, keep);
  await tapElement(page, cdp, '#question [data-answer="д"]');
  await waitFor(page, 'д typed', (r) =>
    r.wait === 'keyWait' && topLineColour(r.pixels, prompt + 'д') === promptColour, keep);
  await tapElement(page, cdp, '#question [data-answer="Enter"]');

  await waitFor(page, 'a new game', newGameUnderWay, keep);
  assert.equal(await questionShown(page), false, 'the question\'s keys stay after the question');
  assert.equal(await page.evaluate(() => document.activeElement.id), '', 'the input keeps the focus');
  await waitFor(page, 'the question again', (r) =>
    r.wait === 'keyWait' && topLineColour(r.pixels, prompt) > 0, keep);
  await tapElement(page, cdp, '#question [data-answer="н"]');
  await waitFor(page, 'н typed', (r) => r.wait === 'keyWait' && topLineColour(r.pixels, prompt + 'н') > 0, keep);
  await tapElement(page, cdp, '#question [data-answer="Enter"]');
  await page.waitForFunction(() => document.getElementById('notice').textContent === 'Игра окончена' &&
                                   !document.getElementById('again').hidden,
                             null, {timeout: deadlineMs, polling: 10});
  assert.equal(await questionShown(page), false);
  assert.deepEqual(await offsets(page), start, 'the page moved under the fingers');
  // The screen was kept on while the game ran, and let go at its end.
  assert.deepEqual(await page.evaluate(() => window.wakeLockLog), ['request screen', 'release']);
  // No text selection, no browser gestures, no context menu.
  assert.deepEqual(await page.evaluate(() => {
    const style = getComputedStyle(document.body);
    const menu = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
    document.getElementById('screen').dispatchEvent(menu);
    return {select: style.userSelect, touch: style.touchAction, menu: menu.defaultPrevented};
  }), {select: 'none', touch: 'none', menu: true});

  const script = await pageScript(page);
  assert.deepEqual(keysOfScript(script), ['press up', 'press space', 'press left', 'press x', 'press backspace',
                                          'press д', 'press enter', 'press н', 'press enter']);
  // «Играть снова» starts the program afresh.
  await tapElement(page, cdp, '#again');
  await waitForStartPause(page);
  assert.deepEqual(errors, []);
  await context.close();
  const {replayed} = compareWithReplay(t, script, readings);
  assert.match(replayed, /^over \d+\nnew game\nover \d+\n$/);
});

test('in landscape, the picture takes the screen; swipes turn, taps fire, Pause by touch and out of sight',
     {timeout: 240000}, async (t) => {
  const {context, page, cdp, errors} = await openPhone(844, 390);
  const readings = [];
  const keep = (reading) => readings.push(reading);
  const picture = await box(page, '#display');
  const middle = middleOf(picture);
  assert.equal(Math.round(picture.height), 390, 'the picture does not take the height');
  assert.equal((await box(page, '#pad')).shown, false, 'the pad shows in landscape');
  const pause = await box(page, '#pause');
  assert.ok(pause.shown && pause.width >= 48 && pause.height >= 48, 'no pause button of 48 pixels');
  assert.ok(!overlaps(pause, picture), 'the pause button stands on the picture');
  const start = await offsets(page);

  // A tap ends the start pause with the space bar; one swipe that turns
  // presses Up, then Right.
  await tap(cdp, middle[0], middle[1]);
  await waitFor(page, 'play', (r) => r.wait === 'framePause', keep);
  await slide(cdp, [middle, [middle[0], middle[1] - 40], [middle[0] + 40, middle[1] - 40]]);
  const turned = await waitFor(page, 'the head to go up, then right', (r) => {
    const heads = headCells(r.pixels);
    if (heads.length === 1 && heads[0].row < 12 && heads[0].column > 19) return heads[0];
  }, keep);

  // The pause button stops everything; a tap goes on, and is swallowed.
  await tapElement(page, cdp, '#pause');
  await page.waitForFunction(() => document.body.dataset.paused === 'yes', null, {timeout: deadlineMs});
  const frozen = headCells((await waitFor(page, 'a picture', (r) => r, keep)).pixels);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.deepEqual(headCells((await waitFor(page, 'a picture', (r) => r, keep)).pixels), frozen);
  assert.ok(frozen[0].row <= turned.row && frozen[0].column >= turned.column);
  await tap(cdp, middle[0], middle[1]);
  await page.waitForFunction(() => document.body.dataset.paused === 'no', null, {timeout: deadlineMs});

  // Out of sight, the machine is paused as by the Pause key; a swipe goes on.
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.waitForFunction(() => document.body.dataset.paused === 'yes', null, {timeout: deadlineMs});
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', {value: 'visible', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  });
  assert.equal(await page.evaluate(() => document.body.dataset.paused), 'yes', 'coming back went on');
  await slide(cdp, [middle, [middle[0], middle[1] + 40]]);
  await page.waitForFunction(() => document.body.dataset.paused === 'no', null, {timeout: deadlineMs});
  // The swallowed swipe did not turn the snake: it goes on right to the edge.
  await waitFor(page, 'the flash', (r) => {
    if (r.wait === 'flashFill') return true;
    const heads = headCells(r.pixels);
    if (heads.length === 1) assert.equal(heads[0].row, frozen[0].row, 'the swallowed swipe turned the snake');
  }, keep);
  assert.deepEqual(await offsets(page), start, 'the page moved under the fingers');

  const script = await pageScript(page);
  assert.deepEqual(keysOfScript(script), ['press space', 'press up', 'press right']);
  assert.deepEqual(errors, []);
  await context.close();
  compareWithReplay(t, script, readings, 10);
});
