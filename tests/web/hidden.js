// A page the player cannot see holds the game still and mutes the music, as a lost
// focus does on the desktop; shown again, the game goes on and the music plays. The
// sound goes through an AudioWorklet, fed as fast as it plays.
'use strict';
const assert = require('assert');
const h = require('./harness');
const {WaitStarted, SkipToMenu, StartOnePlayerGame, Run} = require('./lib');

const kLeftBoard = [76, 96, 144, 288];

// The page told that it is hidden or shown, as the browser tells it when the tab is
// switched away from or back to.
async function SetHidden(page, hidden) {
  await page.evaluate((on) => {
    Object.defineProperty(document, 'hidden', {value: on, configurable: true});
    Object.defineProperty(document, 'visibilityState', {value: on ? 'hidden' : 'visible', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// How many of the sound buffers the game hands the browser within `ms` hold anything
// louder than a whisper.
async function LoudBuffers(page, ms) {
  return page.evaluate(async (wait) => {
    let loud = 0, all = 0;
    const fill = Module._QuarvelWebAudioFill;
    Module._QuarvelWebAudioFill = function () {
      const at = fill();
      all++;
      if (at) {
        const samples = new Int16Array(HEAP16.buffer, at, 512);
        if (samples.some((v) => Math.abs(v) > 500)) loud++;
      }
      return at;
    };
    await new Promise((resolve) => setTimeout(resolve, wait));
    Module._QuarvelWebAudioFill = fill;
    return {loud, all};
  }, ms);
}

Run(async ({browser, url, args}) => {
  const {page, log} = await h.Open(browser, url);
  await WaitStarted(page);
  await SkipToMenu(page, args.data);
  await StartOnePlayerGame(page, args.data);
  const playing = await LoudBuffers(page, 1500);
  assert.ok(playing.all > 0 && playing.loud > 0, `no music during play (${JSON.stringify(playing)})`);
  // The sound plays on the browser's audio thread where the browser has one for pages.
  assert.strictEqual(await page.evaluate(() => window.quarvelPage.audioKind()), 'AudioWorklet', 'the sound does not go through an AudioWorklet');
  // About as many buffers as the music plays in that time: none dropped, none doubled.
  const expected = 1.5 * 44100 / 1024;
  assert.ok(playing.all > expected * 0.8 && playing.all < expected * 1.25, `${playing.all} buffers in 1.5 s where the music plays ${expected.toFixed(0)}`);

  await SetHidden(page, true);
  await h.Sleep(300);
  await page.evaluate(() => window.quarvelTest.keep('hidden'));
  const muted = await LoudBuffers(page, 1500);
  const still = await h.Difference(page, 'hidden', '', kLeftBoard);
  assert.strictEqual(still, 0, `the board moved on while the page was hidden (${still} %)`);
  assert.ok(muted.all > 0 && muted.loud === 0, `the music played on while the page was hidden (${JSON.stringify(muted)})`);

  await SetHidden(page, false);
  await h.WaitUntil(5, 'the pair falling again', async () => (await h.Difference(page, 'hidden', '', kLeftBoard)) > 0);
  const again = await LoudBuffers(page, 1500);
  assert.ok(again.loud > 0, `no music after the page was shown again (${JSON.stringify(again)})`);
  assert.deepStrictEqual(h.ConsoleErrors(log), [], 'errors in the browser console');
  console.log('hidden: a hidden page holds the game still and mutes the music; shown, both go on');
});
