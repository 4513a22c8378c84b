// A phone, upright and then sideways: the whole game shows (the full width at the top
// upright, in the middle sideways) with the touch buttons beside it and none on the
// game; quick taps, a finger's press and release in one moment, go through the
// opening pictures and start a game from the menu; the buttons move the pair, hold
// to repeat, turn it, drop it fast and pause the game.
'use strict';
const assert = require('assert');
const path = require('path');
const {KnownDevices} = require('puppeteer-core');
const h = require('./harness');
const {WaitStarted, DialogOpen, kColumn0, kColumn5, Run} = require('./lib');

const kLeftBoard = [76, 96, 144, 288];
const kBottomRows = [76, 336, 144, 48];

async function Layout(page) {
  return page.evaluate(() => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height};
    };
    const buttons = {};
    for (const b of document.querySelectorAll('#touch .pad')) buttons[b.dataset.pad] = box(b);
    return {canvas: box(document.getElementById('canvas')), buttons, w: innerWidth, h: innerHeight,
      ratio: devicePixelRatio, touchShown: !document.getElementById('touch').hidden};
  });
}

function Overlaps(a, b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The whole game on the screen at 4:3, each touch button on the screen, beside it.
function CheckLayout(l, what) {
  const c = l.canvas;
  assert.ok(l.touchShown, `${what}: no touch buttons`);
  assert.ok(c.left >= -0.5 && c.top >= -0.5 && c.right <= l.w + 0.5 && c.bottom <= l.h + 0.5,
    `${what}: the game reaches off the screen (${JSON.stringify(c)} in ${l.w} x ${l.h})`);
  assert.ok(Math.abs(c.width * 3 / 4 - c.height) * l.ratio < 1, `${what}: the game is shown at ${c.width} x ${c.height}, not 4:3`);
  for (const [name, b] of Object.entries(l.buttons)) {
    assert.ok(b.left >= 0 && b.top >= 0 && b.right <= l.w + 0.5 && b.bottom <= l.h + 0.5, `${what}: the ${name} button is off the screen`);
    assert.ok(!Overlaps(b, c), `${what}: the ${name} button covers the game`);
    assert.ok(b.width >= 44 && b.height >= 44, `${what}: the ${name} button is ${b.width} x ${b.height}, too small for a thumb`);
  }
}

async function Tap(page, x, y) {
  const [px, py] = await h.PagePoint(page, x, y);
  await page.touchscreen.tap(px, py);
}

function Centre(b) {
  return [b.left + b.width / 2, b.top + b.height / 2];
}

async function HoldButton(page, l, name, ms) {
  const [x, y] = Centre(l.buttons[name]);
  await page.touchscreen.touchStart(x, y);
  await h.Sleep(ms);
  await page.touchscreen.touchEnd();
}

async function TapButton(page, l, name) {
  const [x, y] = Centre(l.buttons[name]);
  await page.touchscreen.tap(x, y);
}

async function Keep(page, name) {
  await page.evaluate((n) => window.quarvelTest.keep(n), name);
}

// The buttons steer the falling pair: held left it walks to the left wall, held
// right to the right wall, a tap turns it, a held drop lands it.
async function PlayWithButtons(page, l, what) {
  await HoldButton(page, l, 'left', 1200);
  await Keep(page, 'left');
  await HoldButton(page, l, 'right', 1200);
  await Keep(page, 'right');
  const d0 = await h.Difference(page, 'left', 'right', kColumn0);
  const d5 = await h.Difference(page, 'left', 'right', kColumn5);
  assert.ok(d0 > 5 && d5 > 5, `${what}: the buttons did not carry the pair across the board (${d0} %, ${d5} %)`);
  // A quick tap on rotate turns the pair: the board changes at once, before the
  // pair has fallen a whole cell.
  await Keep(page, 'before turn');
  await TapButton(page, l, 'rotate');
  await h.Sleep(150);
  const turned = await h.Difference(page, 'before turn', '', kColumn5);
  assert.ok(turned > 0, `${what}: a tap on rotate did not turn the pair`);
  await Keep(page, 'before drop');
  await HoldButton(page, l, 'drop', 1500);
  await h.Sleep(300);
  const landed = await h.Difference(page, 'before drop', '', kBottomRows);
  assert.ok(landed > 3, `${what}: the held drop did not land the pair on the bottom (${landed} %)`);
  // Pause opens the pause dialog, and closes it again.
  await TapButton(page, l, 'start');
  await h.WaitUntil(5, `${what}: pause dialog from the pause button`, () => DialogOpen(page));
  await TapButton(page, l, 'start');
  await h.WaitUntil(5, `${what}: closing of the pause dialog`, async () => !(await DialogOpen(page)));
}

Run(async ({browser, url, args}) => {
  const page = await browser.newPage();
  const log = [];
  page.on('pageerror', (err) => log.push({type: 'pageerror', text: String(err)}));
  page.on('console', (m) => log.push({type: m.type(), text: m.text()}));
  await page.emulate(KnownDevices['iPhone 13']);
  await page.goto(url, {waitUntil: 'load'});
  await WaitStarted(page);

  const upright = await Layout(page);
  CheckLayout(upright, 'upright');
  assert.ok(upright.canvas.top < 1 && upright.canvas.width >= upright.w - 2,
    `upright: the game is not full width at the top (${JSON.stringify(upright.canvas)})`);
  for (const b of Object.values(upright.buttons)) assert.ok(b.top >= upright.canvas.bottom, 'upright: a button above the game\'s bottom');

  // Quick taps through the title, the story and the credits, then "1 Player".
  for (const id of [300, 1313, 666]) {
    const name = await h.LoadPicture(page, path.join(args.data, `PICT_${id}.png`));
    await h.WaitLike(page, name, [0, 0, 640, 480], 15, 20, `opening picture ${id}`);
    await Tap(page, 320, 240);
  }
  const menu = await h.LoadPicture(page, path.join(args.data, 'PICT_302.png'));
  await h.WaitLike(page, menu, [140, 0, 360, 300], 20, 20, 'the start menu');
  await h.Sleep(300);
  await Tap(page, 300, 250);
  const stage = await h.LoadPicture(page, path.join(args.data, 'PICT_1001.png'));
  await h.WaitLike(page, stage, [0, 440, 640, 40], 25, 20, 'the first stage after a tap on "1 Player"');
  await h.Sleep(300);
  if (args.out) await page.screenshot({path: path.join(args.out, 'web-phone-upright.png')});
  await PlayWithButtons(page, upright, 'upright');

  // Turned sideways: the game in the middle, a cluster of buttons at each side.
  await page.emulate(KnownDevices['iPhone 13 landscape']);
  await h.Sleep(300);
  const sideways = await Layout(page);
  CheckLayout(sideways, 'sideways');
  const c = sideways.canvas;
  assert.ok(Math.abs(c.left + c.width / 2 - sideways.w / 2) < 2, `sideways: the game is not in the middle (${JSON.stringify(c)})`);
  assert.ok(c.height >= sideways.h - 4, `sideways: the game does not take the full height (${c.height} of ${sideways.h})`);
  for (const name of ['left', 'right']) assert.ok(sideways.buttons[name].right <= c.left, `sideways: ${name} is not left of the game`);
  for (const name of ['rotate', 'drop']) assert.ok(sideways.buttons[name].left >= c.right, `sideways: ${name} is not right of the game`);
  if (args.out) await page.screenshot({path: path.join(args.out, 'web-phone-sideways.png')});
  await PlayWithButtons(page, sideways, 'sideways');

  assert.deepStrictEqual(h.ConsoleErrors(log), [], 'errors in the browser console');
  console.log('touch: a phone upright and sideways shows the whole game; taps and the touch buttons play it');
});
