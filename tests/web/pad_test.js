// pad_test.js -- the pad and fire on touch screens of every shape, held keys, vibration, full screen
//
// Mobile contexts with a touch screen, upright and on their side, from a
// 360-pixel phone to an 820x1180 tablet. Touches go through CDP's
// Input.dispatchTouchEvent to the test page, whose record says which keys
// they pressed; where a game is played, the replay of that record must show
// every picture read from the canvas, pixel for pixel.
// Run by `make test-web` (paths as page_lib.js says).
'use strict';

const {test} = require('node:test');
const assert = require('node:assert/strict');
const {
  deadlineMs, topLineColour, waitFor, waitForStartPause, prompt, servedPages, compareWithReplay, pageScript, keysOf,
} = require('./page_lib.js');
const {touchContext, openTouchPage, finger, touch, slide, box, middleOf, tapElement, overlaps} =
    require('./touch_lib.js');

const pages = servedPages();

// A touch screen of the given size on the test page at its start pause.
// navigator.vibrate is a stand-in that logs each buzz (vibrate: false takes
// it away), and fullscreen: false makes a browser that refuses full screen.
async function openTouch(width, height, {vibrate = true, fullscreen = true, context = null} = {}) {
  context = context || await touchContext(pages.browser, width, height, 2);
  await context.addInitScript(({vibrate, fullscreen}) => {
    window.vibrations = [];
    if (vibrate) {
      Object.defineProperty(Navigator.prototype, 'vibrate', {configurable: true, value(pattern) {
        window.vibrations.push(pattern);
        return true;
      }});
    } else {
      delete Navigator.prototype.vibrate;
    }
    if (!fullscreen) {
      for (const name of ['fullscreenEnabled', 'webkitFullscreenEnabled'])
        Object.defineProperty(Document.prototype, name, {configurable: true, get: () => false});
    }
  }, {vibrate, fullscreen});
  const {page, cdp, errors} = await openTouchPage(context, `${pages.server.origin}/test/?clock=12:00:00.00&pace=10`);
  await waitForStartPause(page);
  return {context, page, cdp, errors};
}

// The places of the arrows' pad: the middle of each arrow's cell, and of the empty middle cell.
async function padPlaces(page) {
  const pad = await box(page, '#arrows');
  const at = (column, row) => [pad.x + pad.width * (2 * column + 1) / 6, pad.y + pad.height * (2 * row + 1) / 6];
  return {up: at(1, 0), left: at(0, 1), middle: at(1, 1), right: at(2, 1), down: at(1, 2)};
}

// A key of the keyboard as the last of a case: once the record holds it,
// every key the touches before it pressed is in the record too.
async function keysWithMarker(page) {
  await page.keyboard.press('KeyZ');
  await page.waitForFunction(() => Module.snake40Test.script.some((line) => / z\b/.test(line)), null,
                             {timeout: deadlineMs, polling: 10});
  const keys = await keysOf(page);
  assert.equal(keys[keys.length - 1], 'press z');
  return keys.slice(0, -1);
}

test('the arrows are one pad: each new direction under the finger is pressed, the middle presses nothing',
     {timeout: 300000}, async () => {
  // path: the pad's places the finger goes through, down at the first and lifted at the last.
  const cases = [
    {path: ['middle'], keys: []},
    {path: ['up', 'left'], keys: ['press up', 'press left']},
    {path: ['right', 'middle', 'down'], keys: ['press right', 'press down']},
    {path: ['middle', 'up', 'middle'], keys: ['press up']},
  ];
  for (const [width, height] of [[390, 844], [740, 360]]) {
    for (const {path, keys} of cases) {
      const {context, page, cdp, errors} = await openTouch(width, height);
      const places = await padPlaces(page);
      await slide(cdp, path.map((place) => places[place]));
      assert.deepEqual(await keysWithMarker(page), keys, `${path.join(' → ')} at ${width}x${height}`);
      assert.deepEqual(errors, []);
      await context.close();
    }
  }
});

test('fire held down repeats as a held space bar does, and stops when it is let go', {timeout: 240000},
     async (t) => {
  const {context, page, cdp, errors} = await openTouch(390, 844);
  const readings = [];
  const keep = (reading) => readings.push(reading);
  const fire = middleOf(await box(page, '#fire'));
  await touch(cdp, 'touchStart', [finger(1, fire)]);
  await waitFor(page, 'three shots from one held fire', (r) => r.wait === 'framePause', keep);
  const until = Date.now() + deadlineMs;
  while ((await keysOf(page)).filter((key) => key === 'press space').length < 3) {
    assert.ok(Date.now() < until, `held fire shot only ${(await keysOf(page)).join(', ')}`);
    await waitFor(page, 'a picture', (r) => r, keep);
  }
  await touch(cdp, 'touchEnd', []);
  // Some frames after the lift (each longer than a repeat), no space has followed it.
  const lifted = (await keysOf(page)).length;
  const seen = new Set();
  await waitFor(page, 'five frames after the lift', (r) => {
    if (r.wait === 'framePause') seen.add(r.at);
    return seen.size > 5 || r.wait === 'keyWait';
  }, keep);
  const keys = await keysWithMarker(page);
  assert.equal(keys.length, lifted, `fire went on after the lift: ${keys.join(', ')}`);
  assert.ok(keys.length >= 3 && keys.every((key) => key === 'press space'), keys.join(', '));
  assert.deepEqual(errors, []);
  const script = await pageScript(page);
  await context.close();
  compareWithReplay(t, script, readings, 5);
});

test('the pad and fire stand under the thumbs, sized to the screen, off the picture', {timeout: 240000},
     async () => {
  for (const [width, height] of [[360, 740], [390, 844], [820, 1180], [740, 360], [844, 390], [1180, 820]]) {
    const {context, page, errors} = await openTouch(width, height);
    const where = `at ${width}x${height}`;
    const picture = await box(page, '#display');
    const pad = await box(page, '#arrows');
    const fire = await box(page, '#fire');
    for (const [name, target] of [['the arrows', pad], ['fire', fire]]) {
      assert.ok(target.shown, `${name} not shown ${where}`);
      assert.ok(target.x >= 0 && target.y >= 0 && target.x + target.width <= width &&
                target.y + target.height <= height, `${name} off the screen ${where}`);
      assert.ok(!overlaps(target, picture), `${name} on the picture ${where}`);
        }
    // The arrows under the left thumb, fire under the right, both in the lower part of the screen.
    assert.ok(pad.x + pad.width / 2 < width / 2 && fire.x + fire.width / 2 > width / 2, `sides ${where}`);
    assert.ok(pad.y + pad.height / 2 > height / 2 && fire.y + fire.height / 2 > height / 2, `height ${where}`);
    if (width > height) {
      assert.ok(pad.x + pad.width <= picture.x && fire.x >= picture.x + picture.width,
                `the pad and fire are not beside the picture ${where}`);
    }
    // Sized to the screen: on a tablet a phone's 60-pixel arrows would be under 0.075 of its side.
    const cell = await box(page, '#arrows [data-key="ArrowUp"]');
    assert.ok(cell.width >= 44 && cell.height >= 44, `an arrow is ${cell.width}x${cell.height} ${where}`);
    assert.ok(cell.width >= 0.078 * Math.min(width, height), `an arrow is ${cell.width} wide ${where}`);
    assert.ok(fire.width >= 1.5 * cell.width, `fire is ${fire.width} wide beside ${cell.width} ${where}`);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('on its side, eight refused answers later the line being typed is still clear of the question\'s keys',
     {timeout: 300000}, async (t) => {
  for (const [width, height] of [[740, 360], [360, 740]]) {
    const {context, page, cdp, errors} = await openTouch(width, height);
    const readings = [];
    const keep = (reading) => readings.push(reading);
    await tapElement(page, cdp, '#fire');  // ends the start pause; the snake runs on to the edge
    await waitFor(page, 'the question', (r) => r.wait === 'keyWait' && topLineColour(r.pixels, prompt) > 0, keep);
    for (let refusal = 1; refusal <= 8; ++refusal) {
      await page.keyboard.type(',');
      await tapElement(page, cdp, '#question [data-answer="Enter"]');
      await page.waitForFunction((count) => Module.snake40Test.script.filter((line) => line.includes('enter'))
                                              .length >= count, refusal, {timeout: deadlineMs, polling: 10});
    }
    await page.keyboard.type('xyz');
    const typedAt = await waitFor(page, 'the ninth answer typed', (r) => r.wait === 'keyWait' && r, keep);
    await page.waitForFunction(() => !document.getElementById('caret').hidden, null, {timeout: deadlineMs});
    const caret = await box(page, '#caret');
    const picture = await box(page, '#display');
    assert.ok(caret.y > picture.y + picture.height / 2, `the caret is not low in the picture (${caret.y})`);
    for (const key of ['д', 'н', 'Backspace', 'Enter']) {
      const target = await box(page, `#question [data-answer="${key}"]`);
      assert.ok(target.shown, `${key} is not shown at ${width}x${height}`);
      assert.ok(!overlaps(target, caret), `${key} covers the caret at ${width}x${height}`);
      assert.ok(!overlaps(target, picture), `${key} stands on the picture at ${width}x${height}`);
    }
    assert.ok(typedAt);
    assert.deepEqual(errors, []);
    const script = await pageScript(page);
    await context.close();
    compareWithReplay(t, script, readings, 5);
  }
});

test('a press buzzes where the device can, and the help\'s switch stops it for good', {timeout: 240000},
     async () => {
  // Without a vibrator the switch is not offered, and nothing breaks.
  {
    const {context, page, cdp, errors} = await openTouch(390, 844, {vibrate: false});
    await slide(cdp, [(await padPlaces(page)).up]);
    await tapElement(page, cdp, '#help');
    assert.equal((await box(page, '#vibration')).shown, false, 'a switch for no vibrator');
    assert.deepEqual(errors, []);
    await context.close();
  }
  const context = await touchContext(pages.browser, 390, 844, 2);
  // switchTo: the switch set in the help before the press; buzzes: the vibrations of that press.
  const cases = [
    {press: 'an arrow', switchTo: null, buzzes: 1},
    {press: 'fire', switchTo: false, buzzes: 0},
    {press: 'an arrow', switchTo: null, buzzes: 0},  // a new visit remembers the switch
    {press: 'fire', switchTo: true, buzzes: 1},
  ];
  for (const {press, switchTo, buzzes} of cases) {
    const {page, cdp, errors} = await openTouch(390, 844, {context});
    if (switchTo !== null) {
      await tapElement(page, cdp, '#help');
      const checkbox = page.locator('#vibration');
      assert.ok((await box(page, '#vibration')).shown, 'no vibration switch in the help');
      assert.equal(await checkbox.isChecked(), !switchTo);
      await checkbox.tap();
      assert.equal(await checkbox.isChecked(), switchTo);
      await page.locator('#close').tap();  // the help scrolled to the switch: the button may be out of sight
      await page.evaluate(() => { window.vibrations = []; });
    }
    if (press === 'fire') {
      await tapElement(page, cdp, '#fire');
    } else {
      await slide(cdp, [(await padPlaces(page)).up]);
    }
    await keysWithMarker(page);
    const vibrations = await page.evaluate(() => window.vibrations);
    assert.equal(vibrations.length, buzzes, `${press} with the switch ${switchTo}: ${JSON.stringify(vibrations)}`);
    for (const pattern of vibrations) assert.ok(pattern > 0 && pattern <= 50, `a buzz of ${pattern} ms`);
    assert.deepEqual(errors, []);
    await page.close();
  }
  await context.close();
});

test('the full-screen button takes the screen and gives it back, and is missing where it cannot',
     {timeout: 120000}, async () => {
  {
    const {context, page, errors} = await openTouch(740, 360, {fullscreen: false});
    assert.equal((await box(page, '#fullscreen')).shown, false, 'a full-screen button the browser refuses');
    assert.deepEqual(errors, []);
    await context.close();
  }
  const {context, page, cdp, errors} = await openTouch(740, 360);
  const button = await box(page, '#fullscreen');
  const picture = await box(page, '#display');
  assert.ok(button.shown && button.width >= 48 && button.height >= 48, 'no full-screen button of 48 pixels');
  assert.ok(!overlaps(button, picture), 'the full-screen button stands on the picture');
  for (const full of [true, false]) {
    await tapElement(page, cdp, '#fullscreen');
    await page.waitForFunction((full) => (document.fullscreenElement === document.documentElement) === full &&
                                         document.getElementById('fullscreen').ariaPressed === String(full),
                               full, {timeout: deadlineMs, polling: 10});
  }
  // The button is the page's own: it pressed no key of the game.
  assert.deepEqual(await keysWithMarker(page), []);
  assert.deepEqual(errors, []);
  await context.close();
});
