// The controls page names each key as the player's keyboard labels it: with an
// AZERTY keyboard map, the key where a US keyboard has A (player 1's "left") reads
// as Q, letter for letter as the key labelled Q reads on a US keyboard.
'use strict';
const assert = require('assert');
const path = require('path');
const h = require('./harness');
const {WaitStarted, SkipToMenu, WaitMenu, DialogOpen, Run} = require('./lib');

const kLeftField = [130, 229, 175, 24];  // player 1's "left" on the controls page

// The browser's keyboard map, as an AZERTY keyboard gives it.
function Azerty() {
  const labels = {KeyA: 'q', KeyQ: 'a', KeyW: 'z', KeyZ: 'w', KeyM: ',', Semicolon: 'm', KeyD: 'd', KeyS: 's', KeyX: 'x'};
  const map = new Map(Object.entries(labels));
  Object.defineProperty(navigator, 'keyboard', {configurable: true, value: {getLayoutMap: () => Promise.resolve(map)}});
}
function NoMap() {
  Object.defineProperty(navigator, 'keyboard', {configurable: true, value: undefined});
}

async function OpenControls(browser, url, data, layout) {
  const page = await browser.newPage();
  const log = [];
  page.on('pageerror', (err) => log.push({type: 'pageerror', text: String(err)}));
  page.on('console', (m) => log.push({type: m.type(), text: m.text()}));
  await page.evaluateOnNewDocument(layout);
  await page.goto(url, {waitUntil: 'load'});
  await WaitStarted(page);
  await SkipToMenu(page, data);
  await h.Click(page, 233, 455);
  await h.WaitUntil(10, 'controls page', () => DialogOpen(page, true));
  await h.Sleep(500);
  return {page, log};
}

Run(async ({browser, url, args}) => {
  const azerty = await OpenControls(browser, url, args.data, Azerty);
  await azerty.page.evaluate(() => window.quarvelTest.keep('azerty'));
  const shownAzerty = await azerty.page.evaluate((r) => {
    const c = document.getElementById('canvas');
    return Array.from(c.getContext('2d').getImageData(r[0], r[1], r[2], r[3]).data);
  }, kLeftField);
  if (args.out) await azerty.page.screenshot({path: path.join(args.out, 'web-keys-azerty.png')});
  assert.deepStrictEqual(h.ConsoleErrors(azerty.log), [], 'errors in the browser console');
  await azerty.page.close();

  // A US keyboard (no map): A reads as "a", then bound to the key labelled Q, "q".
  const us = await OpenControls(browser, url, args.data, NoMap);
  const Field = () => us.page.evaluate((r) => {
    const c = document.getElementById('canvas');
    return Array.from(c.getContext('2d').getImageData(r[0], r[1], r[2], r[3]).data);
  }, kLeftField);
  const shownA = await Field();
  await h.Click(us.page, 200, 240);
  await h.Sleep(300);
  await h.Press(us.page, 'KeyQ');
  await h.MoveMouse(us.page, 400, 420);
  await h.Sleep(500);
  const shownQ = await Field();
  // The white letters only: what lies behind the see-through dialog may differ.
  const Letters = (p) => {
    const m = [];
    for (let i = 0; i < p.length; i += 4) m.push(p[i] > 200 && p[i + 1] > 200 && p[i + 2] > 200 ? 1 : 0);
    return m;
  };
  const differ = (a, b) => {
    const A = Letters(a), B = Letters(b);
    return A.filter((v, i) => v !== B[i]).length;
  };
  assert.ok(differ(shownA, shownQ) > 0, 'on a US keyboard, the field reads the same for A and for Q');
  assert.ok(differ(shownA, shownAzerty) > 0, 'on an AZERTY keyboard, A reads as it does on a US one');
  assert.strictEqual(differ(shownQ, shownAzerty), 0, 'on an AZERTY keyboard, A does not read as the key labelled Q');
  assert.deepStrictEqual(h.ConsoleErrors(us.log), [], 'errors in the browser console');
  console.log('keys: the controls page names the keys as an AZERTY keyboard labels them');
});
