// page_idle_cost.js -- what the page costs while nobody plays: at the question, paused and ended
//
//   node bench/page_idle_cost.js [--seconds N] [SITE_DIR]
//
// Serves the page as it is deployed (SITE_DIR, build-web/site unless told) on
// 127.0.0.1, plays it in Debian's Chromium, headless, into each of three
// waits where the game does nothing: the question after a game (the caret
// blinks), paused by the Pause key in play, and ended (answered "н"). In
// each it reads, over N seconds (10 unless told), the CPU of every renderer
// process of the browser from /proc/PID/stat, and the page's own count of
// style recalculations and layouts (CDP Performance.getMetrics). Prints one
// line per wait: CPU in per cent of a core, recalculations and layouts a second.
// Needs the test's node modules (NODE_PATH=build-web/node/node_modules, as
// make test-web sets it).
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const {withServedBrowser, deadlineMs} = require('../tests/web/page_lib.js');

const args = process.argv.slice(2);
let seconds = 10;
let site = path.resolve(__dirname, '..', 'build-web', 'site');
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--seconds') seconds = Number(args[++i]);
  else site = path.resolve(args[i]);
}
if (!(seconds > 0) || !fs.existsSync(path.join(site, 'snake40.wasm'))) {
  console.error('usage: node bench/page_idle_cost.js [--seconds N] [SITE_DIR with snake40.wasm]');
  process.exit(2);
}

const ticksPerSecond = 100;  // USER_HZ on Linux

// The browser's renderer processes: this program's descendants started with --type=renderer.
function rendererPids(ancestorPid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch (error) {
      // gone meanwhile
    }
  }
  const found = [];
  const walk = (pid) => {
    for (const child of children.get(pid) || []) {
      try {
        if (fs.readFileSync(`/proc/${child}/cmdline`, 'utf8').includes('--type=renderer')) found.push(child);
      } catch (error) {
        // gone meanwhile
      }
      walk(child);
    }
  };
  walk(ancestorPid);
  return found;
}

// Clock ticks of user and system time the processes have had.
function cpuTicks(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch (error) {
      // gone meanwhile
    }
  }
  return ticks;
}

async function metrics(cdp) {
  const {metrics: list} = await cdp.send('Performance.getMetrics');
  return Object.fromEntries(list.map((m) => [m.name, m.value]));
}

const waitIn = (page, check) => page.waitForFunction(check, null, {timeout: deadlineMs, polling: 20});

// Plays into a wait: up into the top edge, then the question; paused in play; or ended.
async function reach(page, origin, where) {
  await page.goto(`${origin}/`);
  await waitIn(page, () => document.body.dataset.wait === 'startPause');
  await page.keyboard.press('ArrowUp');
  if (where === 'paused') {
    await waitIn(page, () => document.body.dataset.wait === 'framePause');
    await page.keyboard.press('Pause');
    await waitIn(page, () => document.body.dataset.paused === 'yes');
    return;
  }
  await waitIn(page, () => document.body.dataset.wait === 'keyWait');
  if (where === 'ended') {
    await page.keyboard.type('н');
    await page.keyboard.press('Enter');
    await waitIn(page, () => document.body.dataset.wait === 'ended');
  }
}

async function main() {
  await withServedBrowser({'/': site}, async ({server, browser}) => {
    for (const where of ['question', 'paused', 'ended']) {
      const context = await browser.newContext();
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send('Performance.enable');
      await reach(page, server.origin, where);
      // Let what the step started settle before counting.
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const pids = rendererPids(process.pid);
      const before = {ticks: cpuTicks(pids), metrics: await metrics(cdp), at: process.hrtime.bigint()};
      await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
      const after = {ticks: cpuTicks(pids), metrics: await metrics(cdp), at: process.hrtime.bigint()};
      const elapsed = Number(after.at - before.at) / 1e9;
      const cpu = (after.ticks - before.ticks) / ticksPerSecond / elapsed * 100;
      const rate = (name) => (after.metrics[name] - before.metrics[name]) / elapsed;
      const audio = await page.evaluate(() => {
        const audio = window.Module && Module.snake40Page && Module.snake40Page.audio;
        return audio ? audio.state : 'none';
      });
      console.log(`${where.padEnd(8)} renderer CPU ${cpu.toFixed(1)}% of a core over ${elapsed.toFixed(1)} s ` +
                  `(${pids.length} renderers), style recalculations ${rate('RecalcStyleCount').toFixed(1)}/s, ` +
                  `layouts ${rate('LayoutCount').toFixed(1)}/s, audio ${audio}`);
      await context.close();
    }
  });
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
