// help_test.js -- the page's help: a small link beside the picture, Russian with English below
//
// Run by `make test-web` (paths as page_lib.js says).
'use strict';

const {test} = require('node:test');
const assert = require('node:assert/strict');
const {waitFor, openAtStartPause, servedPages} = require('./page_lib.js');

const pages = servedPages();

const helpState = (page) => page.evaluate(() => {
  const rect = (element) => element.getBoundingClientRect();
  const picture = rect(document.getElementById('display'));
  const link = rect(document.getElementById('help'));
  const guide = document.getElementById('guide');
  const sections = [...guide.querySelectorAll('section')];
  return {
    link: {width: link.width, height: link.height,
           onPicture: link.left < picture.right && link.right > picture.left && link.top < picture.bottom &&
                      link.bottom > picture.top},
    open: !guide.hidden,
    languages: sections.map((section) => section.lang),
    englishBelow: sections.length === 2 && rect(sections[1]).top >= rect(sections[0]).bottom,
    text: guide.textContent.replace(/\s+/g, ' '),
    paused: document.body.dataset.paused,
  };
});

test('the help link opens the help over a paused game; a key closes it and goes on', {timeout: 60000},
     async () => {
  const {page, errors} = await openAtStartPause(pages.browser, `${pages.server.origin}/`);
  await page.keyboard.press('ArrowRight');
  await waitFor(page, 'play', (r) => r.wait === 'framePause');
  const closed = await helpState(page);
  assert.equal(closed.open, false);
  assert.equal(closed.link.onPicture, false, 'the help link stands on the picture');
  await page.click('#help');
  const open = await helpState(page);
  assert.equal(open.open, true);
  assert.equal(open.paused, 'yes', 'the game runs on under the help');
  assert.deepEqual(open.languages, ['ru', 'en']);
  assert.ok(open.englishBelow, 'the English is not below the Russian');
  // It tells the keys, the touch controls, the layout switch and the notices.
  for (const words of ['Стрелки', 'Pause', 'Провести пальцем', 'правый Ctrl', 'L даст д', '«пауза»',
                       'лицензии', 'Swipe', 'Right Ctrl', 'L types д'])
    assert.ok(open.text.includes(words), `the help does not say «${words}»`);
  await page.keyboard.press('Escape');
  const after = await helpState(page);
  assert.equal(after.open, false, 'a key did not close the help');
  assert.equal(after.paused, 'no', 'a key did not end the pause');
  assert.deepEqual(errors, []);
  await page.close();
});

test('on a phone the help link is a target of 48 pixels beside the picture', {timeout: 60000}, async () => {
  for (const [width, height] of [[390, 844], [844, 390]]) {
    const context = await pages.browser.newContext({viewport: {width, height}, isMobile: true, hasTouch: true});
    const {page} = await openAtStartPause(context, `${pages.server.origin}/`);
    const {link} = await helpState(page);
    assert.ok(link.width >= 48 && link.height >= 48, `${width}x${height}: the link is ${link.width}x${link.height}`);
    assert.equal(link.onPicture, false, `${width}x${height}: the link stands on the picture`);
    await page.tap('#help');
    assert.equal((await helpState(page)).open, true, `${width}x${height}: the help did not open`);
    await page.tap('#close');
    assert.equal((await helpState(page)).open, false, `${width}x${height}: the help did not close`);
    await context.close();
  }
});
