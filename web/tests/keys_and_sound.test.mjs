// The page as a person meets it: the keys a browser would take for itself
// reach the editor (and nothing of the browser's happens), the keypad types
// by Num Lock as the window's does, and the speaker's tone reaches the
// page's audio at the pitch the PC's timer makes.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {runInPage, serveForTests} from './browser.mjs';

const served = serveForTests();

// The keys the program took since the trace had `from` events.
const keysTaken = (page, from) => page.evaluate((from) => window.zumbrix.trace.slice(from)
  .map((line) => line.split(' ').slice(1).join(' ')).filter((event) => event.startsWith('key ')), from);

async function waitForKeys(page, from, count) {
  await page.waitForFunction(([from, count]) => window.zumbrix.trace.slice(from)
    .filter((line) => line.includes(' key ')).length >= count, [from, count], {timeout: 30000})
    .catch(() => {});
  return keysTaken(page, from);
}

test('the keys a browser keeps for itself reach the editor', async () => {
  const page = await served.browser.newPage();
  await runInPage(page, served.site.address, ' ', {trace: true});
  // Whether the browser was kept from each key's own action.
  await page.evaluate(() => {
    window.kept = [];
    window.addEventListener('keydown', (event) => {
      if (!['Shift', 'Control', 'Alt'].includes(event.key)) window.kept.push(event.defaultPrevented);
    });
  });
  const presses = [
    ['F1', '{F1}'], ['Escape', '{Esc}'], ['F3', '{F3}'], ['Escape', '{Esc}'], ['F5', '{F5}'],
    ['Tab', '{Tab}'], ['Shift+Tab', '{S-Tab}'], ['Backspace', '{BS}'], ['Control+r', '{^R}'],
    ['Control+s', '{^S}'], ['Control+p', '{^P}'], ['Control+f', '{^F}'], ['Control+l', '{^L}'],
    ['Control+Shift+I', '{Tab}'], ['PageDown', '{PgDn}'], ['Home', '{Home}'], ['End', '{End}'],
    ['F10', '{F10}'], ['Alt+F4', '{ext 107}'], ['Control+[', '{Esc}'],
  ];
  const from = (await page.evaluate(() => window.zumbrix.trace.length));
  // Each key once the one before was taken and its screen drawn, as a person
  // types: keys typed ahead while a screen is drawn anew are dropped, by the
  // program's rules.
  for (const [i, [press]] of presses.entries()) {
    await page.keyboard.press(press);
    await waitForKeys(page, from, i + 1);
    await page.waitForTimeout(250);
  }
  assert.deepEqual(await keysTaken(page, from), presses.map(([, key]) => `key ${key}`));
  assert.deepEqual(await page.evaluate(() => window.kept), presses.map(() => true));
  await page.close();
});

test('the keypad types digits with Num Lock and moves without it, as the window does', async () => {
  const page = await served.browser.newPage();
  await runInPage(page, served.site.address, ' ', {trace: true});
  const from = (await page.evaluate(() => window.zumbrix.trace.length));
  // With Num Lock the keypad's keys come with their digits; without it
  // (or with Shift) as the editing keys they are.
  const press = (code, key) => page.evaluate(([code, key]) => {
    for (const type of ['keydown', 'keyup'])
      document.body.dispatchEvent(new KeyboardEvent(type, {code, key, bubbles: true, cancelable: true}));
  }, [code, key]);
  await press('Numpad8', '8');
  await press('Numpad4', '4');
  await press('Numpad8', 'ArrowUp');
  await press('Numpad5', 'Clear');
  await press('NumpadDecimal', 'Delete');
  await press('NumpadAdd', '+');
  assert.deepEqual(await waitForKeys(page, from, 5), ['key 8', 'key 4', 'key {Up}', 'key {Del}', 'key +']);
  await page.close();
});

test('a tone reaches the page\'s audio at the pitch of the PC\'s timer', async () => {
  const page = await served.browser.newPage();
  await runInPage(page, served.site.address, ' ', {trace: true});
  const from = (await page.evaluate(() => window.zumbrix.trace.length));
  // F1 on the menu sounds its tone; the key is the person's first, which
  // lets the page make sound.
  await page.keyboard.press('F1');
  await page.waitForFunction((from) => window.zumbrix.trace.slice(from).some((l) => l.includes(' tone ')), from);
  const tone = await page.evaluate((from) => window.zumbrix.trace.slice(from).find((l) => l.includes(' tone ')), from);
  const requested = Number(tone.split(' ')[2]);
  const pitch = 1193180 / Math.round(1193180 / requested);
  // The loudest frequency while it sounds.
  const heard = await page.evaluate(async () => {
    const {analyser, context} = window.zumbrix.audio;
    const bins = new Float32Array(analyser.frequencyBinCount);
    let best = {level: -Infinity, hz: 0};
    const until = performance.now() + 1000;
    while (performance.now() < until) {
      analyser.getFloatFrequencyData(bins);
      for (let i = 1; i < bins.length; ++i)
        if (bins[i] > best.level) best = {level: bins[i], hz: i * context.sampleRate / analyser.fftSize};
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    return {...best, lastTone: window.zumbrix.audio.lastTone, binHz: context.sampleRate / analyser.fftSize};
  });
  assert.equal(requested, 2500);
  assert.ok(Math.abs(heard.lastTone.hz - pitch) < 1e-6, `the oscillator is at ${heard.lastTone.hz} Hz`);
  assert.ok(heard.level > -60, `nothing was heard (${heard.level} dB)`);
  assert.ok(Math.abs(heard.hz - pitch) <= 2 * heard.binHz, `heard ${heard.hz} Hz, not ${pitch} Hz`);
  await page.close();
});
