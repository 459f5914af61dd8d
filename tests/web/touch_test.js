// touch_test.js -- touches a phone sends that are not a swipe or a tap: cancels, many fingers, storms
//
// A phone cancels every finger at once when the system takes the touches (a
// call, a gesture of its own), and players put down several fingers and lift
// them in any order. Sent through CDP's Input.dispatchTouchEvent on a 390x844
// touch screen, while the game loads (its script held back) and in play, to
// the test page, whose record says which keys the touches pressed. None may
// raise a page error or say the game could not start, and a swipe must still
// steer afterwards.
// Run by `make test-web` (paths as page_lib.js says).
'use strict';

const {test} = require('node:test');
const assert = require('node:assert/strict');
const {
  headCells, waitFor, waitForStartPause, prompt, topLineColour, servedPages, keysOf, pressLetter, newGameUnderWay,
} = require('./page_lib.js');
const {touchContext, openTouchPage, finger, touch, slide, box, middleOf} = require('./touch_lib.js');

const pages = servedPages();

// An upright phone on the test page. With holdScript the game's script is
// kept back until release() is called, so the page stays loading meanwhile.
// Every text the notice shows is logged, since a start replaces it.
async function openPhone({holdScript = false} = {}) {
  const context = await touchContext(pages.browser, 390, 844, 3);
  let release = () => {};
  if (holdScript) {
    const held = new Promise((resolve) => { release = resolve; });
    await context.route('**/test/snake40.js', async (route) => {
      await held;
      await route.continue();
    });
  }
  await context.addInitScript(() => {
    window.noticeLog = [];
    document.addEventListener('DOMContentLoaded', () => {
      const notice = document.getElementById('notice');
      if (!notice) return;  // a page the game's left for, such as NOTICES.txt
      new MutationObserver(() => window.noticeLog.push(notice.textContent))
        .observe(notice, {childList: true, characterData: true, subtree: true});
    });
  });
  const {page, cdp, errors} = await openTouchPage(context, `${pages.server.origin}/test/?clock=12:00:00.00&pace=10`,
                                                  {waitUntil: holdScript ? 'domcontentloaded' : 'load'});
  const picture = await box(page, '#display');
  return {context, page, cdp, errors, picture, release};
}

// Two fingers put down on the picture, then the system cancels both.
async function twoFingersCancelled(cdp, picture) {
  const first = finger(1, [picture.x + picture.width / 3, picture.y + picture.height / 2]);
  const second = finger(2, [picture.x + picture.width * 2 / 3, picture.y + picture.height / 2]);
  await touch(cdp, 'touchStart', [first]);
  await touch(cdp, 'touchStart', [first, second]);
  await touch(cdp, 'touchCancel', []);
}

// A finger drawn from the middle of the picture up 60 pixels.
async function swipeUp(cdp, picture) {
  const [x, y] = middleOf(picture);
  await slide(cdp, [[x, y], [x, y - 60]]);
}

// No page error so far (once a frame has gone by), and the notice never said the game could not start.
async function checkNoFault(page, errors, when) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
  assert.deepEqual(errors, [], `page errors ${when}`);
  const notices = [...new Set(await page.evaluate(() => window.noticeLog))];
  assert.ok(!notices.some((text) => text.includes('не смогла')),
            `${when} the notice said ${notices.join(' | ')}`);
}

// A tap in the middle of one of the page's elements.
const tapOn = async (page, cdp, selector) => slide(cdp, [middleOf(await box(page, selector))]);

test('two fingers down, then a cancel: no page error, nothing pressed, and a swipe steers after',
     {timeout: 240000}, async () => {
  // when: where the game is as the fingers are cancelled; keys: what the record holds at the end.
  const cases = [
    {when: 'during loading', keys: ['press up']},
    {when: 'at the start pause', keys: ['press up']},
    {when: 'in play', keys: ['press space', 'press up']},
  ];
  for (const {when, keys} of cases) {
    const {context, page, cdp, errors, picture, release} =
      await openPhone({holdScript: when === 'during loading'});
    if (when === 'during loading') {
      await twoFingersCancelled(cdp, picture);
      await checkNoFault(page, errors, when);
      release();
    }
    await waitForStartPause(page);
    if (when === 'at the start pause') await twoFingersCancelled(cdp, picture);
    if (when === 'in play') {
      await tapOn(page, cdp, '#screen');
      await waitFor(page, `play ${when}`, (r) => r.wait === 'framePause');
      await twoFingersCancelled(cdp, picture);
    }
    await swipeUp(cdp, picture);
    await waitFor(page, `the head to move up after a cancel ${when}`, (r) => {
      const heads = headCells(r.pixels);
      return heads.length === 1 && heads[0].row < 12;
    });
    await checkNoFault(page, errors, when);
    assert.deepEqual(await keysOf(page), keys, when);
    await context.close();
  }
});

// The same storm every run: a small fixed generator (mulberry32).
function randomOf(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6D2B79F5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The storm's steps: fingers put down (up to five), moved (some far enough
// to swipe), all lifted or all cancelled, and lifts and cancels of fingers
// that never went down (which a browser only sends as events of the page:
// CDP refuses them). All on the picture, a finger's width from its edges:
// a tap beside it may take the help link, which pauses and covers the game.
function storm(count, {x, y, width, height}, seed) {
  const margin = 24;
  const picture = {x: x + margin, y: y + margin, width: width - 2 * margin, height: height - 2 * margin};
  const random = randomOf(seed);
  const down = new Map();
  const steps = [];
  let nextId = 1;
  const within = (value, low, size) => Math.min(low + size, Math.max(low, value));
  const points = () => [...down].map(([id, at]) => finger(id, at));
  while (steps.length < count) {
    const r = random();
    if (down.size === 0 || (down.size < 5 && r < 0.25)) {
      down.set(nextId++, [picture.x + random() * picture.width, picture.y + random() * picture.height]);
      steps.push({cdp: 'touchStart', points: points()});
    } else if (r < 0.75) {
      for (const [id, [x, y]] of down) {
        if (random() < 0.5) continue;
        down.set(id, [within(x + (random() - 0.5) * 60, picture.x, picture.width),
                      within(y + (random() - 0.5) * 60, picture.y, picture.height)]);
      }
      steps.push({cdp: 'touchMove', points: points()});
    } else if (r < 0.85) {
      down.clear();
      steps.push({cdp: 'touchEnd', points: []});
    } else if (r < 0.92) {
      down.clear();
      steps.push({cdp: 'touchCancel', points: []});
    } else {
      steps.push({never: random() < 0.5 ? 'touchend' : 'touchcancel', id: 100000 + steps.length});
    }
  }
  if (down.size > 0) steps.push({cdp: 'touchEnd', points: []});
  return steps;
}

// Sent a hundred at a time without waiting for each: a storm is faster than
// the page's frames, and a session keeps its commands in order.
async function play(cdp, steps) {
  const send = (step) => (step.cdp ? touch(cdp, step.cdp, step.points) : cdp.send('Runtime.evaluate', {
    expression: `{
      const target = document.getElementById('screen');
      const lifted = new Touch({identifier: ${step.id}, target, clientX: 10, clientY: 10});
      target.dispatchEvent(new TouchEvent('${step.never}',
        {bubbles: true, cancelable: true, changedTouches: [lifted], touches: []}));
    }`,
  }));
  for (let i = 0; i < steps.length; i += 100) await Promise.all(steps.slice(i, i + 100).map(send));
}

test('a storm of 15,000 touches while the game loads and plays: no page error, and a swipe steers after',
     {timeout: 600000}, async () => {
  const {context, page, cdp, errors, picture, release} = await openPhone({holdScript: true});
  const steps = storm(15000, picture, 40);
  await play(cdp, steps.slice(0, 1500));
  await checkNoFault(page, errors, 'while loading');
  release();
  await waitForStartPause(page);
  await play(cdp, steps.slice(1500));
  await checkNoFault(page, errors, 'in play');
  const pressed = await keysOf(page);
  assert.ok(pressed.some((key) => /^press (up|down|left|right)$/.test(key)), 'the storm steered nothing');
  assert.ok(pressed.includes('press space'), 'the storm fired nothing');

  // The storm's game ends (a snake steered at random soon does); in a new one a swipe steers.
  // The question is answered from the keyboard: after a flood of synthetic
  // touches faster than its frames, Chromium at times stops making pointer
  // events of touches, for seconds or for good (its touch events go on, and
  // the swipe is made of those), so the question's buttons would not hear a tap.
  await waitFor(page, 'the question after the storm', (r) => r.wait === 'keyWait');
  await page.keyboard.press('Escape');  // the answer's line empty, whatever keys were left in the queue
  await pressLetter(page, 'д', 'KeyL', 76);
  await waitFor(page, 'д typed', (r) => r.wait === 'keyWait' && topLineColour(r.pixels, prompt + 'д') > 0);
  await page.keyboard.press('Enter');
  await waitFor(page, 'a new game', newGameUnderWay);
  await swipeUp(cdp, picture);
  await waitFor(page, 'the head to move up after the storm', (r) => {
    const heads = headCells(r.pixels);
    return heads.length === 1 && heads[0].row < 12;
  });
  await checkNoFault(page, errors, 'after the storm');
  await context.close();
});
