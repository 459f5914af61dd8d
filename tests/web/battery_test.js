// battery_test.js -- what the page keeps running: the screen's wake lock, the sound, the caret's blink
//
// The page is played with the keyboard through a game's waits, and at each
// the test reads whether the page holds the screen's wake lock (a stand-in
// navigator.wakeLock records it) and whether its audio context runs. The
// 30 seconds the screen stays on at the question pass at the test's word:
// the stand-in setTimeout holds every timer of 30 s or more until the test
// fires it. Then the question is left waiting and Chromium's own count of
// style recalculations (CDP Performance.getMetrics) says what its caret costs.
// Run by `make test-web` (paths as page_lib.js says).
'use strict';

const {test} = require('node:test');
const assert = require('node:assert/strict');
const {deadlineMs, servedPages, openAtStartPause} = require('./page_lib.js');

const pages = servedPages();

async function openPage() {
  const context = await pages.browser.newContext();
  await context.addInitScript(() => {
    // The screen's wake lock: how many locks are held, and whether one was ever held twice.
    window.lockState = {held: 0, most: 0};
    Object.defineProperty(navigator, 'wakeLock', {value: {
      request(type) {
        if (type !== 'screen') return Promise.reject(new TypeError(type));
        const sentinel = {
          released: false,
          listeners: [],
          addEventListener(kind, listener) { if (kind === 'release') this.listeners.push(listener); },
          release() {
            if (!this.released) {
              this.released = true;
              --window.lockState.held;
              this.listeners.forEach((listener) => listener());
            }
            return Promise.resolve();
          },
        };
        ++window.lockState.held;
        window.lockState.most = Math.max(window.lockState.most, window.lockState.held);
        return Promise.resolve(sentinel);
      },
    }});
    // Timers of 30 s and more wait for the test.
    const realSetTimeout = window.setTimeout.bind(window);
    const held = new Map();
    let next = 1e6;
    window.setTimeout = (callback, ms, ...rest) => {
      if (!(ms >= 30000)) return realSetTimeout(callback, ms, ...rest);
      held.set(++next, () => callback(...rest));
      return next;
    };
    const realClearTimeout = window.clearTimeout.bind(window);
    window.clearTimeout = (id) => (held.delete(id) ? undefined : realClearTimeout(id));
    window.fireLongTimers = () => {
      const due = [...held.values()];
      held.clear();
      due.forEach((callback) => callback());
      return due.length;
    };
    // Out of sight at the test's word.
    window.testHidden = false;
    Object.defineProperty(Document.prototype, 'visibilityState',
                          {configurable: true, get: () => (window.testHidden ? 'hidden' : 'visible')});
  });
  return {context, ...await openAtStartPause(context, `${pages.server.origin}/`)};
}

const waitIn = (page, check, arg) => page.waitForFunction(check, arg, {timeout: deadlineMs, polling: 10});

const setHidden = (page, hidden) => page.evaluate((value) => {
  window.testHidden = value;
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

test('the screen is kept on only in play and for 30 s at the question; the sound sleeps when nothing plays',
     {timeout: 120000}, async () => {
  const {context, page, errors} = await openPage();
  // Each step, the wait the page is then in, whether the lock is held and the audio context's state.
  const steps = [
    {step: 'start pause', act: async () => {}, wait: 'startPause', lock: 'held', audio: 'none'},
    {step: 'play', act: () => page.keyboard.press('ArrowLeft'), wait: 'framePause', lock: 'held', audio: 'running'},
    {step: 'paused', act: () => page.keyboard.press('Pause'), paused: 'yes', lock: 'released', audio: 'suspended'},
    {step: 'play goes on', act: () => page.keyboard.press('ArrowLeft'), paused: 'no', lock: 'held', audio: 'running'},
    {step: 'out of sight', act: () => setHidden(page, true), paused: 'yes', lock: 'released', audio: 'suspended'},
    {step: 'back, still paused', act: () => setHidden(page, false), paused: 'yes', lock: 'released',
     audio: 'suspended'},
    {step: 'play again', act: () => page.keyboard.press('ArrowUp'), paused: 'no', lock: 'held', audio: 'running'},
    {step: 'question at once', act: async () => {}, wait: 'keyWait', lock: 'held', audio: 'suspended'},
    {step: 'question after 30 s', act: () => page.evaluate(() => window.fireLongTimers()), wait: 'keyWait',
     lock: 'released', audio: 'suspended'},
    {step: 'ended', act: async () => {
      await page.keyboard.type('н');
      await page.keyboard.press('Enter');
    }, wait: 'ended', lock: 'released', audio: 'suspended'},
  ];
  const seen = [];
  for (const step of steps) {
    await step.act();
    if (step.wait) await waitIn(page, (wait) => document.body.dataset.wait === wait, step.wait);
    if (step.paused) await waitIn(page, (paused) => document.body.dataset.paused === paused, step.paused);
    const state = () => page.evaluate(() => {
      const audio = window.Module && Module.snake40Page && Module.snake40Page.audio;
      return {lock: window.lockState.held > 0 ? 'held' : 'released', audio: audio ? audio.state : 'none'};
    });
    // The lock and the context change a moment after the wait: asked for until they have.
    try {
      await waitIn(page, ([lock, audio]) => {
        const context = window.Module && Module.snake40Page && Module.snake40Page.audio;
        return (window.lockState.held > 0 ? 'held' : 'released') === lock &&
               (context ? context.state : 'none') === audio;
      }, [step.lock, step.audio]);
    } catch (error) {
      // the table below says which step differs
    }
    seen.push({step: step.step, ...await state()});
  }
  assert.deepEqual(seen, steps.map(({step, lock, audio}) => ({step, lock, audio})));
  assert.equal(await page.evaluate(() => window.lockState.most), 1, 'two locks were held at once');
  assert.deepEqual(errors, []);
  await context.close();
});

test('waiting at the question, the caret blinks with at most 2 style recalculations a second', {timeout: 60000},
     async () => {
  const {context, page, errors} = await openPage();
  await page.keyboard.press('ArrowUp');
  await waitIn(page, () => document.body.dataset.wait === 'keyWait');
  // The caret shows after the question and blinks as the PC's did: a period
  // of half a second, on for its first half and off for the second.
  const blink = await page.evaluate(() => {
    const caret = document.getElementById('caret');
    const animations = caret.getAnimations();
    if (caret.hidden || animations.length !== 1) return {hidden: caret.hidden, animations: animations.length};
    const timing = animations[0].effect.getComputedTiming();
    const frames = animations[0].effect.getKeyframes().map((frame) => [frame.offset, frame.easing, frame.opacity]);
    return {hidden: false, animations: 1, duration: timing.duration, iterations: timing.iterations,
            off: frames.filter(([offset, , opacity]) => offset === 0.5 && opacity === '0').length,
            easing: timing.easing, playState: animations[0].playState};
  });
  assert.deepEqual(blink, {hidden: false, animations: 1, duration: 500, iterations: Infinity, off: 1,
                           easing: 'linear', playState: 'running'});
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('caret')).animationTimingFunction),
               'steps(1)');

  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const recalculations = async () => {
    const {metrics} = await cdp.send('Performance.getMetrics');
    return metrics.find((metric) => metric.name === 'RecalcStyleCount').value;
  };
  const first = await recalculations();
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const last = await recalculations();
  assert.equal(await page.evaluate(() => document.body.dataset.wait), 'keyWait');
  assert.ok(last - first <= 6, `${last - first} style recalculations in 3 s at the question`);
  assert.deepEqual(errors, []);
  await context.close();
});
