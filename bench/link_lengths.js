// link_lengths.js -- how long the page's share link of each recording is
//
//   node bench/link_lengths.js [--site SITE_DIR] SCRIPT...
//
// Serves the page as it is deployed (SITE_DIR, build-web/site unless told) on
// 127.0.0.1, opens it in Debian's Chromium, headless, and hands each SCRIPT
// to the page's own snake40Recordings.linkOf, which deflates it with the
// browser's CompressionStream('deflate-raw') and writes it base64url into the
// address's fragment. Prints one row per script: its bytes, the deflated
// bytes, the characters of the fragment (#play=...), of the whole link at
// this address, and whether the page offers it as a link (at most linkRoom
// characters). A link past the room is not made by the page; its length is
// then the one the same steps would give. Needs the test's node modules
// (NODE_PATH=build-web/node/node_modules, as make test-web sets it).
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const {withServedBrowser, deadlineMs} = require('../tests/web/page_lib.js');

const args = process.argv.slice(2);
let site = path.resolve(__dirname, '..', 'build-web', 'site');
const scripts = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--site') site = path.resolve(args[++i] || '');
  else scripts.push(args[i]);
}
if (!scripts.length || !fs.existsSync(path.join(site, 'snake40.wasm'))) {
  console.error('usage: node bench/link_lengths.js [--site SITE_DIR with snake40.wasm] SCRIPT...');
  process.exit(2);
}

// What the page makes of one script's bytes: its link (or null) and the deflated size.
async function measure(page, bytes) {
  return page.evaluate(async (list) => {
    const bytes = new Uint8Array(list);
    const piped = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const deflated = (await new Response(piped).arrayBuffer()).byteLength;
    const link = await snake40Recordings.linkOf(bytes);
    const address = location.href.split('#')[0];
    // base64url without its padding: four characters for every three bytes, rounded up.
    const fragment = '#play='.length + Math.ceil(deflated * 4 / 3);
    return {deflated, link: link ? link.length : null, address: address.length, fragment,
            room: snake40Recordings.linkRoom};
  }, Array.from(bytes));
}

async function main() {
  await withServedBrowser({'/': site}, async ({server, browser}) => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(`${server.origin}/`);
    await page.waitForFunction(() => window.snake40Recordings && typeof CompressionStream === 'function',
                               null, {timeout: deadlineMs});
    const rows = [];
    for (const script of scripts) {
      const bytes = fs.readFileSync(script);
      const got = await measure(page, bytes);
      const length = got.address + got.fragment;
      if (got.link !== null && got.link !== length) {
        throw new Error(`${script}: the page's link has ${got.link} characters, not ${length}`);
      }
      rows.push({name: path.basename(script), bytes: bytes.length, ...got, length,
                 fits: got.link !== null ? 'yes' : 'no'});
    }
    const address = rows.length ? rows[0].address : 0;
    console.log(`link characters at ${server.origin}/ (${address} characters before the fragment); ` +
                `the page offers a link of at most ${rows[0].room}`);
    const header = ['recording', 'script bytes', 'deflated bytes', 'fragment chars', 'link chars', 'a link'];
    const table = [header].concat(rows.map((r) => [r.name, r.bytes, r.deflated, r.fragment, r.length, r.fits]));
    const widths = header.map((_, c) => Math.max(...table.map((row) => String(row[c]).length)));
    for (const row of table) {
      console.log(row.map((cell, c) => c === 0 ? String(cell).padEnd(widths[c])
                                               : String(cell).padStart(widths[c])).join('  '));
    }
  });
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
