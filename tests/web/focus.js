// A click beside the game takes the keys from it: the game holds still, as a game in
// the background does on the desktop, and says "Click the game to go on"; a click on
// the game gives it the keys back and play goes on.
'use strict';
const assert = require('assert');
const path = require('path');
const h = require('./harness');
const {WaitStarted, SkipToMenu, StartOnePlayerGame, Run} = require('./lib');

const kLeftBoard = [76, 96, 144, 288];

async function Notice(page) {
  return page.evaluate(() => {
    const away = document.getElementById('away');
    if (away.hidden) return null;
    const r = away.getBoundingClientRect();
    const c = document.getElementById('canvas').getBoundingClientRect();
    return {text: away.textContent.trim(), covers: r.left <= c.left && r.top <= c.top && r.right >= c.right && r.bottom >= c.bottom};
  });
}

Run(async ({browser, url, args}) => {
  const {page, log} = await h.Open(browser, url);
  await WaitStarted(page);
  await SkipToMenu(page, args.data);
  await StartOnePlayerGame(page, args.data);
  assert.strictEqual(await Notice(page), null, 'the notice shows while the game has the keys');

  // A click on the page beside the game.
  await page.mouse.click(4, 4);
  await h.WaitUntil(5, 'the notice after a click beside the game', async () => (await Notice(page)) !== null);
  const notice = await Notice(page);
  assert.strictEqual(notice.text, 'Click the game to go on');
  assert.ok(notice.covers, 'the notice does not lie over the game');
  await h.Sleep(300);
  await page.evaluate(() => window.quarvelTest.keep('away'));
  await h.Hold(page, 'KeyA', 600);
  await h.Sleep(1200);
  const still = await h.Difference(page, 'away', '', kLeftBoard);
  assert.strictEqual(still, 0, `the pair fell or moved while the game did not have the keys (${still} %)`);
  if (args.out) await page.screenshot({path: path.join(args.out, 'web-focus-away.png')});

  // A click on the game: the notice goes and the pair falls again.
  await h.Click(page, 320, 240);
  await h.WaitUntil(5, 'the notice going', async () => (await Notice(page)) === null);
  await h.WaitUntil(5, 'the pair falling again', async () => (await h.Difference(page, 'away', '', kLeftBoard)) > 0);
  assert.deepStrictEqual(h.ConsoleErrors(log), [], 'errors in the browser console');
  console.log('focus: a click beside the game holds it still with its notice; a click on it goes on');
});
