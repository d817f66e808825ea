// The page runs the same program as the headless harness: the same key
// script gives the same display memory and screen text at every checkpoint
// ({mem}, {text}), and at the end, in every mode; a {shot} shows the same
// pixels (the page writes its PNG files itself).
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {test} from 'node:test';
import {promisify} from 'node:util';

import {house, nativeProgram, runInPage, runNative, saved, scratch, serveForTests} from './browser.mjs';

const run = promisify(execFile);

const runs = {
  'title': '{text a}',
  'menu': ' {Right}{Right}{Right}{Down}{Down}{Left}{Up}{Up}{Up}{Up}{text a}{mem b}2486{ext 72}{ext 75}H',
  'menu keys': ' {F2}{F2}{F3}{Down}{Enter}{text a}{Esc}{F4}{mem b}{F4}{F1}{text c}{Esc}<;{Esc}',
  'pencil': ' {Up}{Up}{Enter}{mem a}{Space}{6*30}{2*5}{Home}{End}{PgUp}{PgDn}{mem b}{Space}{4*3}-{Space}{8*2}{mem c}{Esc}{text d}',
  'brush, pen down': ' {Up}{Up}{Enter}{Tab}{mem a}{Space}{6*5}{Right*3}{2*2}{wait 5}{mem b}{Space}{9*40}{3*40}{mem c}{Space}{6*3}',
  'spray': ' {Up}{Up}{Enter}{Tab}{Tab}{mem a}{Space}{6*5}a{2*2}b{mem b}{Space}{S-Tab}{S-Tab}{mem c}{Esc}',
  'fill and undo': house + '{mem a}{Del}{mem b}.{mem c}{Enter}{text d}7{Ins}{mem e}{Enter}0{Space}6{Space}2{Space}{Enter}{Ins}{mem f}',
  'tiles and custom tiling': house + '{Enter}{text a}0{text b}{Space}6{Space}3{Space}{mem c}{Esc}{Enter}01{Space}{End}{Space}{Enter}{4*3}{Ins}{mem d}{Enter}5{Ins}{mem e}{Enter}0{6*2}',
  'block tool': house + '/{mem a}{6*5}{2*3}{mem b}{Enter}{mem c}{4*20}{Space}{mem d}/{6*3}{2*2}*{mem e}/{3*4}+/{1*2}-/{Left*4}{Ins}{mem f}{6*50}{2*30}{Space}/{9*2}.{Esc}{mem g}',
  'cut-out': saved + '{Up}{Up}{Enter}*{text a}NOPE.PIC{Enter}{text b} HOUSE.PIC{Enter}{mem c}{6*10}{2*5}{Space}{6*8}{2*6}{mem d}{Enter}{mem e}{4*30}{Space}{mem f}*{Enter}{mem g}',
  'CAD': house + '{Esc}{Down}{Enter}{mem a}{4*20}{2*6}{Enter}{6*30}0{8*5}0{4*30}{Space}{mem b}/{mem c}/{mem d}.{mem e}.{Del}{Ins}-{6*5}0+{F1}{text f}{Esc}{F3}{Right}{Enter}{F4}{mem g}',
  'circle tool': house + '{Esc}{Down}{Enter}*{mem a}6666{Right}{Left}{Left}8{Up}{Up}2{Down}{mem b}{F1}{text c}{Esc} {mem d}**{4*20}{Esc}{mem e}.{mem f}*66',
  'text entry': house + '{Esc}{Enter}{mem a}{Down*2}{Tab*10}Zumbrix{Enter}{Tab*10}{Ins}one picture{Ins}{mem b}{BS}{BS}{Home}{End}{PgUp}{PgDn}{S-Tab}{Left}{Right}{Up}{Down}{F1}{text c}{Esc}{F2}{F2}{F3}{Right}{Enter}{Del}{mem d}{Del}{F4}{mem e}',
  'save and load': saved + '{text a}{Right}{Enter}HOUSE.PIC{Enter}{text b}Y{Right}{Right}{Enter}{text c}HOUSE.PIC{Enter}{Up}{Up}{Enter}{mem d}{Esc}{Right}{Right}{Enter}Y{text e}NOFILE{Enter}{text f}',
  'magnifier': house + '{Esc}{Up}{Up}{Left}{Enter}{mem a}66662222{mem b}{Up}{Left}4444{Right}{Down}8888 {mem c}{text d}',
  'magnifier given up': ' {Up}{Up}{Left}{Enter}{Esc}{text a}',
  'viewer, no pictures': ' {Up}{Up}{Right}{Enter}{text a} {text b}',
  'viewer': saved + '{Up}{Up}{Right}{Enter}{mem a}{Space}{mem b}{Right}{Left}{PgDn}{PgUp}{Esc}{text c}',
  'restart': house + '{Esc}{Down}{Right}{Enter}{text a}N{Down}{Right}{Enter}Y{text b} {text c}',
  'typed ahead': ' {ahead {Up}{Up}{Enter}66666666}{wait 3}{mem a}{ahead 4444{Esc}}{wait 2}{text b}',
  'shots': house + '{shot a}{Esc}{shot b}',
};

const served = serveForTests();

// Whether two PNG files show the same pixels, as the browser reads them.
async function samePixels(page, a, b) {
  return page.evaluate(async ([a, b]) => {
    const read = async (text) => {
      const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes]));
      const surface = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = surface.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const [x, y] = [await read(a), await read(b)];
    return x.width === y.width && x.height === y.height && x.data.every((v, i) => v === y.data[i]);
  }, [a.toString('base64'), b.toString('base64')]);
}

for (const [name, script] of Object.entries(runs)) {
  test(`${name}: the page's checkpoints are the headless run's`, async () => {
    const native = await runNative(script, scratch('native'));
    const context = await served.browser.newContext();
    try {
      const page = await context.newPage();
      const inPage = await runInPage(page, served.site.address, script);
      assert.equal(inPage.error, null);
      const checkpoints = Object.keys(native).filter((file) => file !== 'end').sort();
      assert.deepEqual(Object.keys(inPage.dumps).sort(), checkpoints);
      for (const file of checkpoints) {
        if (native[file].subarray(1, 4).toString() === 'PNG') {
          assert.ok(await samePixels(page, inPage.dumps[file], native[file]), `shot ${file} differs`);
        } else {
          assert.ok(inPage.dumps[file].equals(native[file]), `checkpoint ${file} differs`);
        }
      }
      assert.ok(inPage.memory.equals(native.end), 'the display memory at the end differs');
    } finally {
      await context.close();
    }
  });
}

test('the shell item says there is no shell in a web page, and the editor goes on', async () => {
  const context = await served.browser.newContext();
  try {
    const page = await context.newPage();
    const inPage = await runInPage(page, served.site.address, ' {Up}{Right}{Enter}{text a} {text b}');
    const text = (name) => inPage.dumps[name].toString('utf8');
    assert.match(text('a'), /There is no shell in a web page\./);
    assert.match(text('b'), /Main Menu/);
  } finally {
    await context.close();
  }
});

test('a bad key script is said on the page, and the page works without it', async () => {
  const context = await served.browser.newContext();
  try {
    const page = await context.newPage();
    const script = ' {Up}{wait x}';
    const inPage = await runInPage(page, served.site.address, script);
    // What the headless program says of it.
    const said = await run(nativeProgram, ['--headless', '--keys', script]).catch((error) => error.stderr);
    assert.equal(`zumbrix: ${inPage.error}\n`, said);
    assert.match(await page.textContent('#notice'), /The key script was not typed/);
    // The title screen, as with no script.
    const title = await runNative('', scratch('native'));
    assert.ok(inPage.memory.equals(title.end));
  } finally {
    await context.close();
  }
});
