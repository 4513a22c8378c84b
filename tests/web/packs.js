// The data comes in packs behind the game: a screen that wants a file of a pack
// still on its way waits for it, the pack's bar over the game, and goes on when it
// has come; no error on the way. Here the first game's pack (its portrait and song)
// is held back until "1 Player" has been clicked.
'use strict';
const assert = require('assert');
const path = require('path');
const h = require('./harness');
const {WaitStarted, SkipToMenu, Run} = require('./lib');

Run(async ({browser, url, args}) => {
  let held = null;
  const {page, log} = await h.Open(browser, url, {
    intercept: (req) => {
      if (/\/stage\.data\.[0-9a-f]+\.zst$/.test(req.url()) && !held) held = req;
      else req.continue();
    },
  });
  await WaitStarted(page);
  await SkipToMenu(page, args.data);
  assert.ok(held, 'the first game\'s pack was not asked for while the menu showed');
  const waitingShown = () => page.evaluate(() => !document.getElementById('waiting').hidden);
  assert.ok(!(await waitingShown()), 'the waiting bar shows while nothing waits');

  await h.Click(page, 300, 250);  // "1 Player"
  await h.WaitUntil(10, 'the waiting bar over the game', waitingShown);
  await h.Sleep(1000);
  assert.ok(await waitingShown(), 'the game stopped waiting before its pack came');
  assert.ok(await page.evaluate(() => document.getElementById('fatal').hidden), 'the page shows an error while a pack is on its way');
  if (args.out) await page.screenshot({path: path.join(args.out, 'web-waiting.png')});

  held.continue();
  const stage = await h.LoadPicture(page, path.join(args.data, 'PICT_1001.png'));
  await h.WaitLike(page, stage, [0, 440, 640, 40], 25, 30, 'the first stage once its pack came');
  await h.WaitUntil(10, 'the waiting bar going', async () => !(await waitingShown()));
  assert.deepStrictEqual(h.ConsoleErrors(log), [], 'errors in the browser console');
  console.log('packs: a screen waits with a bar for a pack on its way and goes on when it comes');
});
