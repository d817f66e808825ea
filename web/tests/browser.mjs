// What the page's tests and benchmarks share: the built page served on
// 127.0.0.1, Debian's Chromium found on PATH and driven headless by
// playwright-core, and the native headless program run on the same script.
import {execFile} from 'node:child_process';
import {existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {delimiter, join, resolve} from 'node:path';
import {after, before} from 'node:test';
import {promisify} from 'node:util';
import {chromium} from 'playwright-core';

import {serve} from '../serve.mjs';

const run = promisify(execFile);

export const site = process.env.ZUMBRIX_WEB_SITE ?? resolve('build/release/web-page/site');
export const nativeProgram = process.env.ZUMBRIX_BINARY ?? resolve('build/release/zumbrix');
export const resources = process.env.ZUMBRIX_RESOURCES ?? resolve('build/release/resources');

// A new folder under TMPDIR (CTest sets it inside the build tree).
export function scratch(name) {
  return mkdtempSync(join(process.env.TMPDIR ?? tmpdir(), `${name}-`));
}

// The browser: ZUMBRIX_CHROMIUM, else chromium on PATH.
export function findChromium() {
  if (process.env.ZUMBRIX_CHROMIUM) return process.env.ZUMBRIX_CHROMIUM;
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const path = join(folder, name);
      if (folder && existsSync(path)) return path;
    }
  }
  throw new Error('no chromium on PATH (web/setup.sh installs Debian\'s)');
}

// Chromium's sandbox cannot start as root; a user keeps it.
const asRoot = process.getuid?.() === 0;
const flags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'];

export async function startSite() {
  if (!existsSync(join(site, 'index.html')))
    throw new Error(`the page is not built in ${site}: run web/setup.sh`);
  return serve(site);
}

// A browser whose profile (and so the drive in IndexedDB) lives in `profile`
// for as long as the folder does.
export async function openBrowser(profile) {
  return chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: !asRoot,
    args: flags,
    acceptDownloads: true,
  });
}

// A browser whose every context starts with an empty drive.
export async function launchBrowser() {
  return chromium.launch({executablePath: findChromium(), headless: true, chromiumSandbox: !asRoot, args: flags});
}

export function pageAddress(address, script = '', {trace = false} = {}) {
  return `${address}index.html${trace ? '?trace' : ''}${script ? '#keys=' + encodeURIComponent(script) : ''}`;
}

// Opens the page with a key script and waits until the program waits for
// a key with the script used up: the page's memory, dumps and trace then.
export async function runInPage(page, address, script, options = {}) {
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(pageAddress(address, script, options));
  await page.waitForFunction(() => window.zumbrix && window.zumbrix.idle === true, null,
                             {timeout: options.timeout ?? 120000, polling: 20});
  const result = await page.evaluate(async () => {
    await window.zumbrix.whenIdle();
    const dumps = {};
    for (const [name, bytes] of Object.entries(window.zumbrix.dumps)) dumps[name] = Array.from(bytes);
    return {memory: Array.from(window.zumbrix.memoryAtIdle), live: Array.from(window.zumbrix.memory()),
            dumps, trace: window.zumbrix.trace, error: window.zumbrix.error};
  });
  if (errors.length) throw new Error(`the page failed: ${errors.join('; ')}`);
  result.memory = Buffer.from(result.memory);
  result.live = Buffer.from(result.live);
  for (const name of Object.keys(result.dumps)) result.dumps[name] = Buffer.from(result.dumps[name]);
  return result;
}

// The native headless program on the same script in a folder of its own
// (checkpoint files are written there, the drive is its drive/); its files
// by name, the memory at the end as "end".
export async function runNative(script, folder) {
  const drive = join(folder, 'drive');
  mkdirSync(drive, {recursive: true});
  await run(nativeProgram, ['--headless', '--drive', drive, '--resources', resources, '--keys', script,
                            '--at-end', '{mem end}'], {cwd: folder, env: {...process.env, SHELL: '/bin/sh'},
                                                       maxBuffer: 1 << 24});
  const files = {};
  for (const name of readdirSync(folder))
    if (name !== 'drive') files[name] = readFileSync(join(folder, name));
  return files;
}

// A house drawn in draw mode, from the title screen; the same saved as
// HOUSE.PIC, back on the menu.
export const house = ' {Up}{Up}{Enter}' +
  '{4*6}{2*4}{Space}{6*12}{8*6}{4*12}{2*6}{Space}' +
  '{8*6}{Space}999999333333{4*12}{Space}' +
  '{6*6}{2*3}{Enter}4{Ins}' +
  '{Tab}{Tab}{9*3}{Space}{8*4}989{Space}';
export const saved = house + '{Esc}{Right}{Enter}HOUSE.PIC{Enter}';

// The page served, and a browser launched unless told, for the tests of one
// file, and ended after them: `served.site` and `served.browser` once the
// tests begin.
export function serveForTests({browser = true} = {}) {
  const served = {};
  before(async () => {
    served.site = await startSite();
    if (browser) served.browser = await launchBrowser();
  });
  after(async () => {
    await served.browser?.close();
    served.site?.server.close();
  });
  return served;
}
