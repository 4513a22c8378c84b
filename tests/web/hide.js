// "Hide Game" in the pause menu puts the game away as far as a page can: the game is
// covered by a plain notice and holds still, silent, without the keys; a key (or a
// click) brings it back to the pause menu it was hidden from, and Escape plays on.
'use strict';
const assert = require('assert');
const path = require('path');
const h = require('./harness');
const {WaitStarted, SkipToMenu, StartOnePlayerGame, DialogOpen, Run} = require('./lib');

const kLeftBoard = [76, 96, 144, 288];

// What the player sees of the page: the notice, and whether the game shows or has the keys.
async function Seen(page) {
  return page.evaluate(() => {
    const shelf = document.getElementById('shelf');
    const canvas = document.getElementById('canvas');
    const r = shelf.getBoundingClientRect();
    return {
      notice: shelf.hidden ? null : shelf.textContent.replace(/\s+/g, ' ').trim(),
      coversWindow: !shelf.hidden && r.left <= 0 && r.top <= 0 && r.right >= innerWidth && r.bottom >= innerHeight,
      gameVisible: getComputedStyle(canvas).visibility === 'visible',
      gameHasKeys: document.activeElement === canvas,
      away: !document.getElementById('away').hidden,
    };
  });
}

Run(async ({browser, url, args}) => {
  const {page, log} = await h.Open(browser, url);
  await WaitStarted(page);
  await SkipToMenu(page, args.data);
  await StartOnePlayerGame(page, args.data);
  await h.Press(page, 'Escape');
  await h.WaitUntil(10, 'the pause menu', () => DialogOpen(page, false));
  await h.Sleep(500);

  await h.Click(page, 410, 280);  // "Hide Game"
  await h.WaitUntil(5, 'the game hidden', async () => (await Seen(page)).notice !== null);
  const hidden = await Seen(page);
  assert.strictEqual(hidden.notice, 'Quarvel is hidden and paused. Back to the game');
  assert.ok(hidden.coversWindow, 'the notice does not cover the window');
  assert.ok(!hidden.gameVisible, 'the game still shows while hidden');
  assert.ok(!hidden.gameHasKeys, 'the game keeps the keys while hidden');
  assert.ok(!hidden.away, '"Click the game to go on" shows over the hidden game');
  if (args.out) await page.screenshot({path: path.join(args.out, 'web-hidden-game.png')});
  // The game waits for the player all this while, in the pause menu: once the frame
  // it was drawing as it heard of the hiding is up, its screen stands still.
  await h.WaitUntil(10, 'the hidden game standing still', async () => {
    await page.evaluate(() => window.quarvelTest.keep('hidden'));
    await h.Sleep(300);
    return (await h.Difference(page, 'hidden', '', [0, 0, 640, 480])) === 0;
  });
  await h.Sleep(1500);
  assert.strictEqual(await h.Difference(page, 'hidden', '', [0, 0, 640, 480]), 0, 'the hidden game changed its screen');

  // Any key brings it back, to the pause menu, with the keys.
  await h.Press(page, 'KeyK');
  await h.WaitUntil(5, 'the game back', async () => (await Seen(page)).notice === null);
  const back = await Seen(page);
  assert.ok(back.gameVisible && back.gameHasKeys, 'the game came back without showing or without the keys');
  await h.WaitUntil(5, 'the pause menu after the game came back', () => DialogOpen(page, false));

  // Escape leaves the pause menu and the pair falls again.
  await h.Press(page, 'Escape');
  await h.WaitUntil(10, 'the pause menu closing', async () => !(await DialogOpen(page, false)));
  await page.evaluate(() => window.quarvelTest.keep('playing'));
  await h.WaitUntil(10, 'the pair falling again', async () => (await h.Difference(page, 'playing', '', kLeftBoard)) > 0);
  assert.deepStrictEqual(h.ConsoleErrors(log), [], 'errors in the browser console');
  console.log('hide: "Hide Game" covers the game, holds it in the pause menu, and a key brings it back');
});
