// A gamepad through the browser's gamepad interface steers the game as on the
// desktop: the d-pad moves the pair, and Start opens the pause dialog and closes it.
// The pad is the browser's own standard layout, played by the test in place of a
// hand on a real pad.
'use strict';
const assert = require('assert');
const h = require('./harness');
const {WaitStarted, SkipToMenu, StartOnePlayerGame, DialogOpen, kColumn0, kColumn5, Run} = require('./lib');

// One standard pad whose buttons the test presses through window.quarvelPad.
function ScriptedPad() {
  const buttons = Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}));
  const pad = {id: 'Scripted pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
    axes: [0, 0, 0, 0], buttons, timestamp: 0};
  window.quarvelPad = {
    set(b, down) {
      buttons[b] = {pressed: down, touched: down, value: down ? 1 : 0};
      pad.timestamp = performance.now();
    },
  };
  navigator.getGamepads = () => [pad, null, null, null];
}

async function HoldButton(page, button, ms) {
  await page.evaluate((b) => window.quarvelPad.set(b, true), button);
  await h.Sleep(ms);
  await page.evaluate((b) => window.quarvelPad.set(b, false), button);
}

const kDpadLeft = 14, kDpadRight = 15, kStart = 9;

Run(async ({browser, url, args}) => {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(ScriptedPad);
  const log = [];
  page.on('pageerror', (err) => log.push({type: 'pageerror', text: String(err)}));
  page.on('console', (m) => log.push({type: m.type(), text: m.text()}));
  await page.goto(url, {waitUntil: 'load'});
  await WaitStarted(page);
  await SkipToMenu(page, args.data);
  await StartOnePlayerGame(page, args.data);

  await HoldButton(page, kDpadLeft, 1200);
  await page.evaluate(() => window.quarvelTest.keep('left'));
  await HoldButton(page, kDpadRight, 1200);
  await page.evaluate(() => window.quarvelTest.keep('right'));
  const d0 = await h.Difference(page, 'left', 'right', kColumn0);
  const d5 = await h.Difference(page, 'left', 'right', kColumn5);
  assert.ok(d0 > 5 && d5 > 5, `the d-pad did not carry the pair across the board (${d0} %, ${d5} %)`);

  await HoldButton(page, kStart, 100);
  await h.WaitUntil(5, 'pause dialog after Start', () => DialogOpen(page));
  await h.Sleep(500);
  await HoldButton(page, kStart, 100);
  await h.WaitUntil(5, 'closing of the pause dialog after Start', async () => !(await DialogOpen(page)));
  assert.deepStrictEqual(h.ConsoleErrors(log), [], 'errors in the browser console');
  console.log('pad: the d-pad moves the pair and Start opens and closes the pause dialog');
});
