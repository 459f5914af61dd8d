// notice_test.js -- a page that cannot start says why, in place of «Загрузка…»
//
// Opened from disk, the browser refuses to fetch the WebAssembly: the page
// says it must be served. With its script missing or failing, or the
// WebAssembly missing, it says the game could not start.
// Run by `make test-web` (paths as page_lib.js says).
'use strict';

const {test} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {pageDir, startServer, browserAndFolder} = require('./page_lib.js');

const own = browserAndFolder('snake40-notice-test-');

// The notice once it no longer says «Загрузка…», and whether it is the failure's.
async function noticeOf(page) {
  await page.waitForFunction(() => {
    const notice = document.getElementById('notice');
    return notice.dataset.failed === 'yes' || document.getElementById('screen').dataset.wait;
  }, null, {timeout: 30000, polling: 20});
  return page.evaluate(() => {
    const notice = document.getElementById('notice');
    return {shown: !notice.hidden, text: notice.textContent, failed: notice.dataset.failed === 'yes'};
  });
}

test('opened from disk, the page says it must be served', {timeout: 60000}, async () => {
  const page = await own.browser.newPage();
  await page.goto('file://' + path.join(pageDir, 'index.html'));
  const notice = await noticeOf(page);
  assert.equal(notice.shown, true);
  assert.equal(notice.failed, true);
  assert.match(notice.text, /веб-сервера.*make serve/);
  await page.close();
});

// A page directory with the page's index.html and what else each case gives it.
function pageVariant(name, files) {
  const dir = path.join(own.work, name);
  fs.mkdirSync(dir);
  fs.copyFileSync(path.join(pageDir, 'index.html'), path.join(dir, 'index.html'));
  for (const [file, content] of Object.entries(files))
    fs.writeFileSync(path.join(dir, file), content === true ? fs.readFileSync(path.join(pageDir, file)) : content);
  return dir;
}

test('a missing or failing script, or missing WebAssembly, shows that the game could not start',
     {timeout: 120000}, async () => {
  const cases = [
    ['no script', {}],
    ['a script that throws', {'snake40.js': 'throw new Error("broken");\n'}],
    ['a script that is not JavaScript', {'snake40.js': '<html>not found</html>\n'}],
    ['no WebAssembly', {'snake40.js': true}],
    ['WebAssembly that is not', {'snake40.js': true, 'snake40.wasm': 'not a module'}],
  ];
  for (const [name, files] of cases) {
    const server = await startServer({'/': pageVariant(name.replace(/ /g, '-'), files)});
    const page = await own.browser.newPage();
    await page.goto(`${server.origin}/`);
    const notice = await noticeOf(page);
    assert.deepEqual(notice, {shown: true, text: 'snake40: игра не смогла запуститься', failed: true}, name);
    await page.close();
    await server.stop();
  }
});
