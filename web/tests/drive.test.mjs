// The page's drive lives in the browser: a save survives a new visit and
// loads back; files go in and come out unchanged, PNG images are made into
// pictures as `zumbrix convert` makes them; a printed page is a PNG offered
// as a download; a picture left unsaved when the page is closed is kept.
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {test} from 'node:test';
import {promisify} from 'node:util';

import {house, nativeProgram, openBrowser, runInPage, runNative, saved, scratch, serveForTests} from './browser.mjs';

const run = promisify(execFile);

// From the start: load HOUSE.PIC, and look at it in draw mode.
const load = ' {Right}{Right}{Enter}HOUSE.PIC{Enter}{Up}{Up}{Enter}';
const print = house + '{Esc}{Down}{Right}{Right}{Enter}xy {Down}{Right}{Right}{Enter}{Esc}';

const served = serveForTests({browser: false});

const fileOf = (page, name) => page.evaluate((name) => {
  const bytes = window.zumbrix.file(name);
  return bytes && Array.from(bytes);
}, name).then((bytes) => bytes && Buffer.from(bytes));

// Whether two PNG files show the same pixels, as the browser reads them.
async function samePixels(page, a, b) {
  return page.evaluate(async ([a, b]) => {
    const read = async (text) => {
      const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes]));
      const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const [x, y] = [await read(a), await read(b)];
    return x.width === y.width && x.height === y.height && x.data.every((v, i) => v === y.data[i]);
  }, [a.toString('base64'), b.toString('base64')]);
}

async function downloadOf(page, click) {
  const [download] = await Promise.all([page.waitForEvent('download'), click()]);
  return {name: download.suggestedFilename(), bytes: readFileSync(await download.path())};
}

test('a save survives a new visit and loads back the picture', async () => {
  const folder = scratch('native');
  await runNative(saved, folder);
  const native = await runNative(load, folder);
  const profile = scratch('profile');
  let browser = await openBrowser(profile);
  try {
    let page = await browser.newPage();
    await runInPage(page, served.site.address, saved);
    await page.evaluate(() => window.zumbrix.driveSynced());
    assert.ok((await fileOf(page, 'HOUSE.PIC')).equals(readFileSync(join(folder, 'drive', 'HOUSE.PIC'))));
    await browser.close();
    // The browser is started again on the same profile.
    browser = await openBrowser(profile);
    page = await browser.newPage();
    const loaded = await runInPage(page, served.site.address, load);
    assert.ok(loaded.memory.equals(native.end), 'the loaded picture differs from the headless run\'s');
  } finally {
    await browser.close();
  }
});

test('a file put into the drive comes out byte for byte the same', async () => {
  const browser = await openBrowser(scratch('profile'));
  try {
    const page = await browser.newPage();
    await runInPage(page, served.site.address, '');
    const bytes = Buffer.from(Array.from({length: 70000}, (_, i) => (i * 7919 + (i >> 8)) & 0xff));
    await page.setInputFiles('#put', [{name: 'notes on a house.dat', mimeType: 'application/octet-stream', buffer: bytes}]);
    await page.waitForFunction(() => window.zumbrix.put);
    const said = await page.evaluate(() => window.zumbrix.put[0]);
    const name = said.match(/as (\S+)$/)?.[1];
    assert.ok(name, said);
    await page.click('#files');
    const out = await downloadOf(page, () => page.click(`#drive-files button[data-path="/drive/${name}"]`));
    assert.equal(out.name, name);
    assert.ok(out.bytes.equals(bytes), 'the file taken out differs from the one put in');
  } finally {
    await browser.close();
  }
});

test('a PNG image put into the drive becomes the picture zumbrix convert makes', async () => {
  const folder = scratch('convert');
  await runNative(saved, folder);
  const png = join(folder, 'house.png');
  await run(nativeProgram, ['convert', join(folder, 'drive', 'HOUSE.PIC'), png]);
  for (const tones of ['threshold', 'dither']) {
    const expected = join(folder, `${tones}.pic`);
    await run(nativeProgram, ['convert', ...(tones === 'dither' ? ['--dither'] : []), png, expected]);
    const browser = await openBrowser(scratch('profile'));
    try {
      const page = await browser.newPage();
      await runInPage(page, served.site.address, '');
      await page.selectOption('#tones', tones);
      await page.setInputFiles('#put', [{name: 'house.png', mimeType: 'image/png', buffer: readFileSync(png)}]);
      await page.waitForFunction(() => window.zumbrix.put);
      assert.match(await page.evaluate(() => window.zumbrix.put[0]), /as HOUSE\.PIC$/);
      assert.ok((await fileOf(page, 'HOUSE.PIC')).equals(readFileSync(expected)), `${tones}: not the same picture`);
    } finally {
      await browser.close();
    }
  }
});

test('a printed page is a PNG in the drive, offered as a download', async () => {
  const folder = scratch('native');
  await runNative(print, folder);
  const nativePage = readFileSync(join(folder, 'drive', 'ZUMBP001.PNG'));
  const browser = await openBrowser(scratch('profile'));
  try {
    const page = await browser.newPage();
    await runInPage(page, served.site.address, print);
    assert.deepEqual(await page.evaluate(() => window.zumbrix.printed), ['ZUMBP001.PNG']);
    const out = await downloadOf(page, () => page.click('#notice a'));
    assert.equal(out.name, 'ZUMBP001.PNG');
    assert.ok(out.bytes.equals(await fileOf(page, 'ZUMBP001.PNG')));
    assert.ok(await samePixels(page, out.bytes, nativePage), 'the page differs from the headless run\'s');
  } finally {
    await browser.close();
  }
});

test('a picture left unsaved is kept as ZUMBR001.PIC when the page is closed', async () => {
  const folder = scratch('native');
  await runNative(saved, folder);
  const browser = await openBrowser(scratch('profile'));
  try {
    let page = await browser.newPage();
    await runInPage(page, served.site.address, house);
    await page.close({runBeforeUnload: true});
    page = await browser.newPage();
    let run = await runInPage(page, served.site.address, '', {trace: true});
    assert.ok((await fileOf(page, 'ZUMBR001.PIC')).equals(readFileSync(join(folder, 'drive', 'HOUSE.PIC'))),
              'the kept picture is not the one drawn');
    // The next start tells of it, once, as the window's does.
    const told = (trace) => trace.map((line) => line.replace(/^\S+ /, '')).filter((e) => e.startsWith('notice '));
    assert.deepEqual(told(run.trace), ['notice "Unsaved picture kept in ZUMBR001.PIC"']);
    assert.equal(await page.textContent('#notice'), 'Unsaved picture kept in ZUMBR001.PIC');
    // A blank picture is not kept.
    await page.close({runBeforeUnload: true});
    page = await browser.newPage();
    run = await runInPage(page, served.site.address, '', {trace: true});
    assert.equal(await fileOf(page, 'ZUMBR002.PIC'), null);
    assert.deepEqual(told(run.trace), []);
  } finally {
    await browser.close();
  }
});
