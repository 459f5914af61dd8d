// touch_lib.js -- what the touch screen's tests share: the phone, its fingers, the boxes of the page
//
// Touches go through CDP's Input.dispatchTouchEvent (playwright's
// touchscreen only taps), to a page in a mobile context with a touch screen.
'use strict';

const assert = require('node:assert/strict');
const {watchedPage} = require('./page_lib.js');

// A context for a touch screen of width x height CSS pixels, scale device pixels to one.
function touchContext(browser, width, height, scale) {
  return browser.newContext({viewport: {width, height}, deviceScaleFactor: scale, isMobile: true, hasTouch: true});
}

// A new page of context with its page errors collected and a CDP session for
// the touches, at address (gotoOptions as page.goto takes them).
async function openTouchPage(context, address, gotoOptions) {
  const {page, errors} = await watchedPage(context);
  const cdp = await context.newCDPSession(page);
  await page.goto(address, gotoOptions);
  return {page, cdp, errors};
}

const finger = (id, [x, y]) => ({x, y, id, radiusX: 4, radiusY: 4, force: 1});

// One touch event of the fingers given (finger()s; none for an end or a cancel).
const touch = (cdp, type, fingers) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: fingers});

// A finger put down at the first point, drawn through the others in small steps, and lifted.
async function slide(cdp, points) {
  await touch(cdp, 'touchStart', [finger(1, points[0])]);
  for (let i = 1; i < points.length; ++i) {
    const [x0, y0] = points[i - 1];
    const [x1, y1] = points[i];
    for (let step = 1; step <= 6; ++step)
      await touch(cdp, 'touchMove', [finger(1, [x0 + (x1 - x0) * step / 6, y0 + (y1 - y0) * step / 6])]);
  }
  await touch(cdp, 'touchEnd', []);
}

// Where an element stands on the screen, and whether it is shown.
async function box(page, selector) {
  return page.evaluate((selector) => {
    const element = document.querySelector(selector);
    const rect = element.getBoundingClientRect();
    return {x: rect.x, y: rect.y, width: rect.width, height: rect.height,
            shown: element.getClientRects().length > 0 && getComputedStyle(element).visibility === 'visible'};
  }, selector);
}

const middleOf = (b) => [b.x + b.width / 2, b.y + b.height / 2];

// A tap in the middle of an element, which must be shown.
async function tapElement(page, cdp, selector) {
  const where = await box(page, selector);
  assert.ok(where.shown, `${selector} is not shown`);
  await slide(cdp, [middleOf(where)]);
}

const overlaps = (a, b) =>
  a.x < b.x + b.width && a.x + a.width > b.x && a.y < b.y + b.height && a.y + a.height > b.y;

module.exports = {touchContext, openTouchPage, finger, touch, slide, box, middleOf, tapElement, overlaps};
