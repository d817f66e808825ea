// Benchmarks of the web page, in Debian's headless Chromium on 127.0.0.1:
// the program's size (goal: wasm at most 1 MB, 300 KB gzipped), the first
// frame after navigation (goal: at most 150 ms), a long key script in the
// page against the native headless program in the same run (goal: at most
// 4 x native), and how busy the page's main thread is while the program
// waits in each screen (goal: at most 2 %).
//
// Usage (after web/setup.sh): node bench/web_page_bench.mjs [BUILD_DIR]
// (default build/release). Prints one line a figure.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {gzipSync} from 'node:zlib';

const build = resolve(process.argv[2] ?? 'build/release');
process.env.ZUMBRIX_WEB_SITE ??= join(build, 'web-page/site');
process.env.ZUMBRIX_BINARY ??= join(build, 'zumbrix');
process.env.ZUMBRIX_RESOURCES ??= join(build, 'resources');
const {launchBrowser, pageAddress, startSite} = await import('../web/tests/browser.mjs');

const site = process.env.ZUMBRIX_WEB_SITE;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const say = (what, value, goal) => console.log(`${what.padEnd(58)} ${value}${goal ? `   (goal ${goal})` : ''}`);

// ---- Size ----
const wasm = readFileSync(join(site, 'zumbrix.wasm'));
const glue = readFileSync(join(site, 'zumbrix.js'));
say('wasm', `${(wasm.length / 1024).toFixed(0)} KiB`, '<= 1 MB');
say('wasm gzipped', `${(gzipSync(wasm, {level: 9}).length / 1024).toFixed(0)} KiB`, '<= 300 KB');
say('zumbrix.js gzipped', `${(gzipSync(glue, {level: 9}).length / 1024).toFixed(0)} KiB`);

const {server, address} = await startSite();
const browser = await launchBrowser();

// ---- First frame ----
{
  const times = [];
  for (let i = 0; i < 11; ++i) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(pageAddress(address));
    await page.waitForFunction(() => window.zumbrix && window.zumbrix.firstFrameMs !== null);
    // performance.now() counts from the navigation's start.
    if (i > 0) times.push(await page.evaluate(() => window.zumbrix.firstFrameMs));
    await context.close();
  }
  say('first frame after navigation, median of 10', `${median(times).toFixed(0)} ms`, '<= 150 ms');
  say('first frame after navigation, slowest of 10', `${Math.max(...times).toFixed(0)} ms`);
}

// ---- A long key script ----
// Every kind of work: the menu, the pencil drawing, fills, the block tool,
// CAD lines and circles, text, each many times over.
const round =
  '{Right}{Left}{Down}{Up}' +
  '{Up}{Up}{Enter}{Space}{6*40}{2*20}{4*40}{8*20}{Space}{Right*50}{Down*20}0{Del}{Del}' +
  '/{6*10}{2*5}{Enter}{4*20}{Space}{Esc}' +
  '{Esc}{Down}{Enter}{4*20}{2*6}0{6*30}{Space}*6666{Space}{Esc}{Esc}' +
  '{Enter}{Down*2}{Tab*3}Zumbrix draws{Enter}{Esc}';
const rounds = 1500;
const script = ' ' + round.repeat(rounds);
const keys = (() => {
  let count = 0;
  for (const m of round.matchAll(/\{([^}*]+)\*(\d+)\}|\{[^}]+\}|[^{]/g)) count += m[2] ? Number(m[2]) : 1;
  return 1 + count * rounds;
})();
{
  const folder = mkdtempSync(join(tmpdir(), 'zumbrix-bench-'));
  const keysFile = join(folder, 'keys');
  writeFileSync(keysFile, script);
  const nativeRuns = [];
  for (let i = 0; i < 3; ++i) {
    const start = process.hrtime.bigint();
    execFileSync(process.env.ZUMBRIX_BINARY, ['--headless', '--drive', folder, '--resources',
                                              process.env.ZUMBRIX_RESOURCES, '--keys-file', keysFile]);
    nativeRuns.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  rmSync(folder, {recursive: true});
  const pageRuns = [];
  for (let i = 0; i < 3; ++i) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(pageAddress(address, script));
    await page.waitForFunction(() => window.zumbrix && window.zumbrix.idle, null, {timeout: 600000, polling: 50});
    pageRuns.push(await page.evaluate(() => window.zumbrix.scriptMs));
    await context.close();
  }
  const nativeMs = Math.min(...nativeRuns), pageMs = Math.min(...pageRuns);
  say(`${keys} keys, native headless (best of 3)`, `${nativeMs.toFixed(0)} ms`);
  say(`${keys} keys, in the page (best of 3)`, `${pageMs.toFixed(0)} ms`);
  say('page / native', `${(pageMs / nativeMs).toFixed(2)} x`, '<= 4 x');
}

// ---- Idle ----
// The main thread's busy share while the program waits in each screen.
const screens = {
  'title': '',
  'menu': ' ',
  'draw mode, pencil': ' {Up}{Up}{Enter}',
  'draw mode, brush, pen down (its icon blinks)': ' {Up}{Up}{Enter}{Tab}{Space}',
  'draw mode, spray, pen down': ' {Up}{Up}{Enter}{Tab}{Tab}{Space}',
  'block tool': ' {Up}{Up}{Enter}/',
  'tile menu': ' {Up}{Up}{Enter}{Enter}',
  'custom tiling (its cell blinks)': ' {Up}{Up}{Enter}{Enter}0',
  'CAD mode': ' {Down}{Enter}',
  'circle tool': ' {Down}{Enter}*',
  'text entry (its cursor)': ' {Enter}',
  'magnifier': ' {Up}{Up}{Left}{Enter}',
  'viewer': ' {Up}{Up}{Right}{Enter}',
  'help page': ' {F1}',
};
const SECONDS = 3;
for (const [name, keys] of Object.entries(screens)) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  await page.goto(pageAddress(address, keys));
  await page.waitForFunction(() => window.zumbrix && window.zumbrix.idle);
  await page.waitForTimeout(500);
  const metric = async () => {
    const {metrics} = await cdp.send('Performance.getMetrics');
    const get = (n) => metrics.find((m) => m.name === n).value;
    return {task: get('TaskDuration'), time: get('Timestamp')};
  };
  const before = await metric();
  await page.waitForTimeout(SECONDS * 1000);
  const after = await metric();
  const busy = (after.task - before.task) / (after.time - before.time);
  say(`idle main thread: ${name}`, `${(busy * 100).toFixed(2)} %`, '<= 2 %');
  await context.close();
}

await browser.close();
server.close();
