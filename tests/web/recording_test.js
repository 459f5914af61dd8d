// recording_test.js -- the page's recordings: saved, shared as a link, shown again, refused
//
// A game played in the test page is saved at the question: the file is a replay script whose
// replay shows, pixel for pixel, the question the page showed, and whose link shows it again in
// the page. A recording made in a terminal plays in the page by its link to the replay's last
// picture. A file or a link that is no script is refused with one line, and the game still runs.
// The link's cap is met on both sides.
//
// Run by `make test-web` (paths as page_lib.js says).
'use strict';

const {test} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const {
  root, framedump, deadlineMs, headCells, topLineColour, waitFor, prompt, servedPages, readPage, watchedPage,
} = require('./page_lib.js');

const pages = servedPages();
const recorded = (name) => path.join(root, 'tests', 'replay', 'recorded', `${name}.script`);

const linkOf = (origin, text) =>
  `${origin}/test/?clock=12:00:00.00&pace=10#play=` +
  zlib.deflateRawSync(Buffer.from(text)).toString('base64url');

// The picture a replay of the script shows at a wait ("keyWait:1", or "last": where it ends), as
// colour indexes.
function replayedPicture(script, wait) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'snake40-recording-test-'));
  fs.writeFileSync(path.join(work, 'game.script'), script);
  execFileSync(framedump, [path.join(work, 'game.script'), work, wait], {encoding: 'utf8'});
  const pixels = fs.readFileSync(path.join(work, `${wait.replace(':', '-')}.bin`));
  fs.rmSync(work, {recursive: true, force: true});
  return [...pixels];
}

function differing(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) ++count;
  return count;
}

async function waitForEnd(page) {
  await page.waitForFunction(() => document.body.dataset.wait === 'ended', null,
                             {timeout: 120000, polling: 20});
}

// A short game: up, left into the edge, then the question.
async function playToTheQuestion(page) {
  await page.waitForFunction(() => document.getElementById('screen').dataset.wait === 'startPause',
                             null, {timeout: deadlineMs, polling: 10});
  await page.keyboard.press('ArrowUp');
  await waitFor(page, 'the head to move up', (r) => {
    const heads = headCells(r.pixels);
    return heads.length === 1 && heads[0].row < 12;
  });
  await page.keyboard.press('ArrowLeft');
  return waitFor(page, 'the question', (r) =>
    r.wait === 'keyWait' && topLineColour(r.pixels, prompt) > 0 ? r : undefined);
}

test('a game is saved at the question, replays to the page\'s picture, and its link shows it again',
     {timeout: 240000}, async () => {
  const context = await pages.browser.newContext({acceptDownloads: true});
  const {page, errors} = await watchedPage(context);
  await page.goto(`${pages.server.origin}/test/?clock=12:00:00.00&pace=10`);
  assert.equal(await page.isVisible('#recordSave'), false, 'a recording is offered before a game');
  const question = await playToTheQuestion(page);
  assert.equal(question.at, 'keyWait:1');
  assert.ok(await page.isVisible('#recordPrivacy'), 'the page does not say what a recording holds');

  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#recordSave')]);
  assert.match(download.suggestedFilename(), /^snake40-\d{4}-\d\d-\d\d-\d{6}\.script$/);
  const script = fs.readFileSync(await download.path(), 'utf8');
  assert.match(script, /^# A game of snake40 \S+, recorded/);
  const replayed = replayedPicture(script, 'keyWait:1');
  assert.equal(differing(replayed, question.pixels), 0, 'the replay of the file differs from the page');

  await page.click('#recordShare');
  await page.waitForFunction(() => !document.getElementById('recordLink').hidden, null,
                             {timeout: deadlineMs});
  const link = await page.inputValue('#recordLink');
  assert.ok(link.length <= 8192 && /#play=[A-Za-z0-9_-]+$/.test(link), `a link of ${link.length}`);
  await page.close();

  // The link holds the recording itself; it plays to the question and stops there.
  const shown = await context.newPage();
  shown.on('pageerror', (error) => errors.push(error.message));
  await shown.goto(link);
  await shown.waitForFunction(() => document.body.dataset.playing === 'yes', null,
                              {timeout: deadlineMs});
  assert.match(await shown.textContent('#recordLine'), /по ссылке/);
  await waitForEnd(shown);
  const last = await readPage(shown);
  assert.equal(differing(last.pixels, question.pixels), 0, 'the link showed another end');
  assert.equal(await shown.isVisible('#recordSave'), false, 'a shown recording is offered as new');
  await context.close();
  assert.deepEqual(errors, []);
});

// A recording made elsewhere, given by its link: the live keys do not steer it.
async function playedInThePage(script) {
  const {page, errors} = await watchedPage(pages.browser);
  await page.goto(linkOf(pages.server.origin, script));
  await page.waitForFunction(() => document.body.dataset.playing === 'yes', null,
                             {timeout: deadlineMs});
  await page.keyboard.press('ArrowDown');
  await waitForEnd(page);
  const last = await readPage(page);
  await page.close();
  assert.deepEqual(errors, []);
  return last.pixels;
}

for (const made of ['terminal', 'window']) {
  test(`a recording made in the ${made} plays in the page to the replay's last picture`,
       {timeout: 240000}, async () => {
    const script = fs.readFileSync(recorded(made), 'utf8');
    assert.equal(differing(await playedInThePage(script), replayedPicture(script, 'last')), 0,
                 'the page\'s last picture differs from the replay\'s');
  });
}

test('what is no script is refused with one line, and the page still plays', {timeout: 120000},
     async () => {
  const cases = [
    {what: 'a script with a bad line', text: 'clock 12:00:00.00\nbogus\n', line: /line 2/},
    {what: 'a link that is not base64url', raw: '#play=%%%', line: /cannot play the link/},
    {what: 'a link that does not unpack', raw: '#play=AAAA', line: /cannot play the link/},
  ];
  for (const c of cases) {
    const {page, errors} = await watchedPage(pages.browser);
    const address = c.raw ? `${pages.server.origin}/test/?clock=12:00:00.00&pace=10${c.raw}`
                          : linkOf(pages.server.origin, c.text);
    await page.goto(address);
    await page.waitForFunction(() => document.getElementById('recordLine').dataset.refused === 'yes',
                               null, {timeout: deadlineMs});
    const said = await page.textContent('#recordLine');
    assert.match(said, c.line, c.what);
    assert.ok(!said.includes('\n'), `${c.what}: more than one line`);
    assert.deepEqual(errors, [], c.what);
    await page.close();
  }
  // A file chosen with the button: refused the same way, after the reload.
  const page = await pages.browser.newPage();
  await page.goto(`${pages.server.origin}/test/?clock=12:00:00.00&pace=10`);
  await page.waitForFunction(() => document.getElementById('screen').dataset.wait === 'startPause',
                             null, {timeout: deadlineMs, polling: 10});
  await page.setInputFiles('#recordFile', {name: 'notes.txt', mimeType: 'text/plain',
                                            buffer: Buffer.from('hello\n')});
  await page.waitForFunction(() => document.getElementById('recordLine').dataset.refused === 'yes',
                             null, {timeout: deadlineMs});
  assert.match(await page.textContent('#recordLine'), /notes\.txt: line 1/);
  await page.close();
});

test('a link is at most 8192 characters: a longer recording is offered as a file', async () => {
  const page = await pages.browser.newPage();
  await page.goto(`${pages.server.origin}/test/?clock=12:00:00.00&pace=10`);
  // Lines that barely compress (pseudo-random frame counts), as many as fit in a link and one more.
  const sides = await page.evaluate(async () => {
    const script = (lines) => {
      let seed = 7;
      let text = 'clock 12:00:00.00\n';
      for (let i = 0; i < lines; ++i) {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        text += `frames ${seed % 100000}\n`;
      }
      return new TextEncoder().encode(text);
    };
    const length = async (lines) => {
      const link = await snake40Recordings.linkOf(script(lines));
      return link ? link.length : null;
    };
    let fits = 1;
    let over = 4000;
    while (over - fits > 1) {
      const middle = Math.floor((fits + over) / 2);
      if (await length(middle) === null) over = middle;
      else fits = middle;
    }
    return {fits: await length(fits), over: await length(over), lines: fits};
  });
  await page.close();
  assert.ok(sides.fits !== null && sides.fits <= 8192 && sides.fits > 8100,
            `the longest link offered has ${sides.fits} characters (${sides.lines} lines)`);
  assert.equal(sides.over, null, 'one line more was still offered as a link');
});
