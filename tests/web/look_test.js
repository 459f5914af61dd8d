// look_test.js -- how the page looks and reads: even pixels, the frame, the hint, what it says and where Tab goes
//
// Screenshots are the picture as Chromium really put it on the screen's
// pixels: every game pixel must come out as wide and as tall as its
// neighbours (the mixed pixels at its edges counted by their shares). The
// rest is read from the page as a player, a screen reader or a keyboard
// meets it. Run by `make test-web` (paths as page_lib.js says).
'use strict';

const {test} = require('node:test');
const assert = require('node:assert/strict');
const {palette, waitFor, servedPages, openAtStartPause} = require('./page_lib.js');
const {readPng, measureLine} = require('./screen_lib.js');

const pages = servedPages();

async function open(width, height, scale, touch, init) {
  const context = await pages.browser.newContext({
    viewport: {width, height}, deviceScaleFactor: scale, isMobile: touch, hasTouch: touch,
  });
  if (init) await context.addInitScript(init);
  return {context, ...await openAtStartPause(context, `${pages.server.origin}/`)};
}

// The question's picture stands still until a key: its text row has edges
// enough across and down. The caret and the question's keys stand over the
// picture and are put away for the screenshot.
async function atQuestion(page) {
  await page.keyboard.press('ArrowUp');
  const reading = await waitFor(page, 'the question', (r) => r.wait === 'keyWait' && r);
  await page.addStyleTag({content: '#caret, #question { display: none !important; }'});
  return reading.pixels;
}

// Measures every row and column of game pixels in a screenshot, with the
// canvas where it stands or one screen pixel off (where the browser rounds
// a box between pixels): {worst, lone, problems} of the best place. The
// screenshot is the page's, or what shoot() gives.
async function measureScreen(page, pixels, shoot = () => page.screenshot()) {
  const view = await page.evaluate(() => {
    // What the page offers over the question's black rows (the game's recording) is not the picture.
    document.getElementById('records').style.visibility = 'hidden';
    const canvas = document.getElementById('view');
    const box = canvas.getBoundingClientRect();
    return {x: box.x, y: box.y, width: canvas.width, height: canvas.height, ratio: devicePixelRatio};
  });
  const png = readPng(await shoot());
  let best = null;
  for (const [dx, dy] of [[0, 0], [0, 1], [1, 0], [1, 1], [0, -1], [-1, 0]]) {
    const left = Math.round(view.x * view.ratio) + dx;
    const top = Math.round(view.y * view.ratio) + dy;
    const result = {worst: 0, lone: 0, problems: [], perPixel: [view.width / 320, view.height / 200]};
    const add = (line) => {
      result.problems.push(...line.problems);
      for (const {width} of line.lone) {
        result.worst = Math.max(result.worst, Math.abs(width - line.perPixel));
        ++result.lone;
      }
    };
    for (let y = 0; y < 200; ++y) {
      const row = Math.floor((y + 0.5) * view.height / 200);
      const colours = [...Array(320).keys()].map((x) => palette[pixels[y * 320 + x]]);
      add(measureLine(colours, (d) => png.rgb(left + d, top + row), view.width));
    }
    for (let x = 0; x < 320; ++x) {
      const column = Math.floor((x + 0.5) * view.width / 320);
      const colours = [...Array(200).keys()].map((y) => palette[pixels[y * 320 + x]]);
      add(measureLine(colours, (d) => png.rgb(left + column, top + d), view.height));
    }
    if (!best || result.problems.length < best.problems.length) best = result;
  }
  return {view, ...best};
}

// The picture's box as the page lays it out: 4:3, as large as the room beside
// the bar and the pad allows (in landscape the pad and fire stand beside it).
const sizes = [
  {width: 360, height: 740, scale: 3, touch: true, box: [360, 270]},
  {width: 390, height: 844, scale: 3, touch: true, box: [390, 292.5]},
  {width: 740, height: 360, scale: 3, touch: true, box: [436, 327]},
  {width: 820, height: 1180, scale: 2, touch: true, box: [820, 615]},
  {width: 1280, height: 800, scale: 1, touch: false, box: [1034.67, 776]},
];

test('every game pixel is as wide and as tall as its neighbours on the screen, at every size', {timeout: 240000},
     async (t) => {
  for (const {width, height, scale, touch, box} of sizes) {
    const {context, page, errors} = await open(width, height, scale, touch);
    const pixels = await atQuestion(page);
    const measured = await measureScreen(page, pixels);
    const where = `${width}x${height}@${scale}`;
    t.diagnostic(`${where}: canvas ${measured.view.width}x${measured.view.height}, ` +
                 `${measured.lone} lone game pixels, widths off by at most ${measured.worst.toFixed(3)}`);
    assert.deepEqual(measured.problems.slice(0, 5), [], `${where}: pixels that are no game pixel's`);
    assert.ok(measured.lone > 20, `${where}: only ${measured.lone} lone game pixels to measure`);
    // Hard edges at a factor that does not divide give widths a whole pixel apart.
    assert.ok(measured.worst < 0.25, `${where}: a game pixel is ${measured.worst} screen pixels off`);
    // The canvas covers the screen's pixels of the picture's box, which keeps its size.
    const shown = await page.evaluate(() => document.getElementById('display').getBoundingClientRect());
    assert.ok(Math.abs(shown.width - box[0]) <= 1 && Math.abs(shown.height - box[1]) <= 1,
              `${where}: the picture is ${shown.width}x${shown.height}`);
    assert.ok(Math.abs(measured.view.width - shown.width * scale) <= 1 &&
              Math.abs(measured.view.height - shown.height * scale) <= 1,
              `${where}: the canvas is ${measured.view.width}x${measured.view.height}`);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

// A zoom, or the window taken to another screen, changes the pixel ratio and
// nothing else. Chromium emulates the new screen's ratio, and tells the
// page's media queries of it when the emulated media change too (here the
// colour scheme, which the page does not read), as a real change of screen
// does; the page then draws the canvas again at the new screen's pixels.
test('a new pixel ratio draws the picture again at the new screen\'s pixels', {timeout: 120000}, async (t) => {
  const {context, page, errors} = await open(1280, 800, 1, false);
  const pixels = await atQuestion(page);
  const cdp = await context.newCDPSession(page);
  for (const [ratio, scheme] of [[2, 'dark'], [1.5, 'light'], [1, 'dark']]) {
    await cdp.send('Emulation.setDeviceMetricsOverride', {width: 1280, height: 800, deviceScaleFactor: ratio,
                                                          mobile: false});
    await cdp.send('Emulation.setEmulatedMedia', {features: [{name: 'prefers-color-scheme', value: scheme}]});
    await page.waitForFunction((r) => {
      const box = document.getElementById('display').getBoundingClientRect();
      const view = document.getElementById('view');
      return devicePixelRatio === r && view.width === Math.round(box.width * r) &&
             view.height === Math.round(box.height * r);
    }, ratio);
    // Taken by Chromium itself: the test's own screenshots know the context's ratio only.
    const shot = async () => Buffer.from((await cdp.send('Page.captureScreenshot', {format: 'png'})).data, 'base64');
    const measured = await measureScreen(page, pixels, shot);
    t.diagnostic(`ratio ${ratio}: canvas ${measured.view.width}x${measured.view.height}, ` +
                 `widths off by at most ${measured.worst.toFixed(3)}`);
    assert.deepEqual(measured.problems.slice(0, 5), [], `ratio ${ratio}: pixels that are no game pixel's`);
    assert.ok(measured.lone > 20, `ratio ${ratio}: only ${measured.lone} lone game pixels to measure`);
    assert.ok(measured.worst < 0.25, `ratio ${ratio}: a game pixel is ${measured.worst} screen pixels off`);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

// The frame's colour just outside the picture, in the screenshot, on each side the screen shows.
async function frameAround(page) {
  const box = await page.evaluate(() => {
    const shown = document.getElementById('display').getBoundingClientRect();
    return {left: shown.left, top: shown.top, right: shown.right, bottom: shown.bottom,
            width: innerWidth, height: innerHeight};
  });
  const png = readPng(await page.screenshot({scale: 'css'}));
  const middle = [Math.floor((box.left + box.right) / 2), Math.floor((box.top + box.bottom) / 2)];
  const sides = {};
  if (box.top >= 2) sides.top = png.rgb(middle[0], Math.floor(box.top) - 1);
  if (box.bottom <= box.height - 2) sides.bottom = png.rgb(middle[0], Math.ceil(box.bottom));
  if (box.left >= 2) sides.left = png.rgb(Math.floor(box.left) - 1, middle[1]);
  if (box.right <= box.width - 2) sides.right = png.rgb(Math.ceil(box.right), middle[1]);
  return sides;
}

test('a frame marks the screen\'s edge, and a hint outside it says what starts the game', {timeout: 120000},
     async () => {
  for (const {width, height, scale, touch} of sizes) {
    const where = `${width}x${height}`;
    const {context, page, errors} = await open(width, height, scale, touch);
    const sides = await frameAround(page);
    assert.ok(Object.keys(sides).length >= 2, `${where}: no side of the picture has room for a frame`);
    for (const [side, rgb] of Object.entries(sides))
      assert.ok(rgb.every((v) => v >= 0x40), `${where}: the frame is not seen at the ${side} (${rgb})`);
    const hint = () => page.evaluate(() => {
      const element = document.getElementById('hint');
      const shown = element.getBoundingClientRect();
      const picture = document.getElementById('display').getBoundingClientRect();
      return {
        shown: !element.hidden && shown.width > 0, text: element.textContent,
        outside: shown.bottom <= picture.top || shown.right <= picture.left || shown.top >= picture.bottom,
        onScreen: shown.left >= 0 && shown.top >= 0 && shown.right <= innerWidth && shown.bottom <= innerHeight,
      };
    });
    assert.deepEqual(await hint(), {shown: true, text: 'Коснитесь экрана или нажмите клавишу', outside: true,
                                    onScreen: true}, where);
    await page.keyboard.press('ArrowUp');
    await waitFor(page, 'play', (r) => r.wait !== 'startPause');
    assert.equal((await hint()).shown, false, `${where}: the hint stays in play`);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

// Relative luminance and contrast, as WCAG defines them.
function luminance([r, g, b]) {
  const linear = (v) => (v / 255 <= 0.03928 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4);
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}
const contrast = (a, b) => (Math.max(luminance(a), luminance(b)) + 0.05) / (Math.min(luminance(a), luminance(b)) + 0.05);

// Every link shown: its text colour and the colour behind it.
const linkColours = (page) => page.evaluate(() => {
  const rgb = (text) => text.match(/[\d.]+/g).slice(0, 3).map(Number);
  const opaque = (text) => { const v = text.match(/[\d.]+/g); return v && (v.length < 4 || Number(v[3]) === 1); };
  return [...document.querySelectorAll('a')].filter((link) => link.getClientRects().length > 0).map((link) => {
    let behind = link;
    while (behind && !opaque(getComputedStyle(behind).backgroundColor)) behind = behind.parentElement;
    return {text: link.textContent, colour: rgb(getComputedStyle(link).color),
            background: behind ? rgb(getComputedStyle(behind).backgroundColor) : [255, 255, 255]};
  });
});

test('the page reads as an image with a label, zooms, links at 4.5:1 and says it needs JavaScript',
     {timeout: 120000}, async () => {
  const {context, page, errors} = await open(390, 844, 3, true);
  const facts = await page.evaluate(() => {
    const view = document.getElementById('view');
    return {role: view.getAttribute('role'), label: view.getAttribute('aria-label'),
            memoryHidden: document.getElementById('screen').getAttribute('aria-hidden'),
            viewport: document.querySelector('meta[name=viewport]').content};
  });
  assert.equal(facts.role, 'img');
  assert.match(facts.label, /snake40/);
  assert.equal(facts.memoryHidden, 'true');
  assert.doesNotMatch(facts.viewport, /user-scalable\s*=\s*no|maximum-scale/);
  const links = [...await linkColours(page)];
  await page.tap('#help');
  links.push(...await linkColours(page));
  assert.ok(links.length >= 2, 'no links were read');
  for (const {text, colour, background} of links)
    assert.ok(contrast(colour, background) >= 4.5, `«${text}»: ${contrast(colour, background).toFixed(2)}:1`);
  assert.deepEqual(errors, []);
  await context.close();

  const noScript = await pages.browser.newContext({javaScriptEnabled: false});
  const still = await noScript.newPage();
  await still.goto(`${pages.server.origin}/`);
  const text = await still.evaluate(() => document.body.innerText);
  assert.match(text, /нужен JavaScript/);
  assert.doesNotMatch(text, /Загрузка/);
  await noScript.close();
});

test('a polite live region says the start, «пауза», the question and «Игра окончена»', {timeout: 120000},
     async () => {
  const {context, page, errors} = await open(1280, 800, 1, false, () => {
    window.saidLog = [];
    document.addEventListener('DOMContentLoaded', () => {
      const said = document.getElementById('said');
      new MutationObserver(() => window.saidLog.push(said.textContent))
          .observe(said, {childList: true, characterData: true, subtree: true});
    });
  });
  assert.deepEqual(await page.evaluate(() => {
    const said = document.getElementById('said');
    return [said.getAttribute('role'), said.getAttribute('aria-live')];
  }), ['status', 'polite']);
  await page.keyboard.press('ArrowRight');
  await waitFor(page, 'play', (r) => r.wait === 'framePause');
  await page.keyboard.press('Pause');
  await page.waitForFunction(() => document.body.dataset.paused === 'yes');
  await page.keyboard.press('ArrowUp');
  await waitFor(page, 'the question', (r) => r.wait === 'keyWait');
  await page.keyboard.type('н');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.wait === 'ended');
  const said = await page.evaluate(() => window.saidLog);
  assert.deepEqual(said.filter((text, i) => text !== said[i - 1]),
                   ['Начало игры: коснитесь экрана или нажмите клавишу', 'пауза', 'Продолжить (д/н)?',
                    'Игра окончена']);
  assert.deepEqual(errors, []);
  await context.close();
});

test('while paused, Tab reaches the help and its links, and the pause holds', {timeout: 120000}, async () => {
  const {context, page, errors} = await open(1280, 800, 1, false);
  await page.keyboard.press('ArrowRight');
  await waitFor(page, 'play', (r) => r.wait === 'framePause');
  await page.keyboard.press('Pause');
  await page.waitForFunction(() => document.body.dataset.paused === 'yes');
  const focus = () => page.evaluate(() => ({
    id: document.activeElement.id, href: document.activeElement.getAttribute('href'),
    paused: document.body.dataset.paused, help: !document.getElementById('guide').hidden,
  }));
  await page.keyboard.press('Tab');
  assert.deepEqual(await focus(), {id: 'help', href: '#', paused: 'yes', help: false});
  await page.keyboard.press('Enter');
  assert.deepEqual(await focus(), {id: 'close', href: null, paused: 'yes', help: true});
  const reached = [];
  for (let i = 0; i < 6; ++i) {
    await page.keyboard.press('Tab');
    const now = await focus();
    assert.equal(now.paused, 'yes', 'Tab ended the pause');
    assert.equal(now.help, true, 'Tab closed the help');
    reached.push(now.id || now.href);
  }
  assert.ok(reached.includes('notices'), `Tab reached ${reached.join(', ')}`);
  // Any other key closes the help and goes on.
  await page.keyboard.press('Escape');
  assert.deepEqual((({paused, help}) => ({paused, help}))(await focus()), {paused: 'no', help: false});
  assert.deepEqual(errors, []);
  await context.close();
});

test('the small things: one line to play again, ▶ while paused, a still button, the help and the licences',
     {timeout: 180000}, async (t) => {
  // «Играть снова» on one line at 360 pixels.
  {
    const {context, page} = await open(360, 740, 3, true);
    await page.evaluate(() => { document.getElementById('again').hidden = false; });
    const lines = await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById('again'));
      return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
    });
    assert.equal(lines, 1, '«Играть снова» wraps');
    await context.close();
  }
  // ❚❚ is ▶ while paused; in landscape it does not move when «пауза» shows.
  for (const [width, height] of [[390, 844], [844, 390]]) {
    const {context, page, errors} = await open(width, height, 3, true);
    await page.tap('#view');
    await waitFor(page, 'play', (r) => r.wait === 'framePause');
    const button = () => page.evaluate(() => {
      const pause = document.getElementById('pause');
      const box = pause.getBoundingClientRect();
      return {text: pause.textContent, x: box.x, y: box.y};
    });
    const before = await button();
    assert.equal(before.text, '❚❚');
    await page.tap('#pause');
    await page.waitForFunction(() => document.body.dataset.paused === 'yes');
    const paused = await button();
    assert.equal(paused.text, '▶', `${width}x${height}: the button does not say ▶ while paused`);
    assert.deepEqual([paused.x, paused.y], [before.x, before.y], `${width}x${height}: the button moved`);
    assert.deepEqual(errors, []);
    await context.close();
  }
  // In play no link leads off the game; the help starts with touch, and
  // carries the version and the licences.
  const {context, page, errors} = await open(390, 844, 3, true);
  const offered = () => page.evaluate(() => [...document.querySelectorAll('a[href]')]
      .filter((link) => link.getClientRects().length > 0 && !link.getAttribute('href').startsWith('#'))
      .map((link) => link.textContent));
  assert.deepEqual(await offered(), [], 'a link off the game stands beside it');
  await page.tap('#help');
  const help = await page.evaluate(() => ({
    first: document.querySelector('#guide section p').textContent,
    text: document.getElementById('guide').textContent,
  }));
  assert.match(help.first, /^Касания\./);
  assert.doesNotMatch(help.text, /make serve/);
  const links = await offered();
  assert.ok(links.some((text) => /^snake40 \d+\.\d+\.\d+ · лицензии$/.test(text)), links.join(' | '));
  t.diagnostic(`links in the help: ${links.join(' | ')}`);
  assert.deepEqual(errors, []);
  await context.close();
});
