// The web page from its first byte to a game: the loading screen with the splash
// picture and a progress bar, the title picture, the start menu answering the
// mouse, "1 Player" starting a game whose pair the keys move (only while the game
// has focus), full screen by the page's button and by Alt+Enter, and Escape opening
// the pause dialog and closing it again, with no error in the browser's console.
'use strict';
const assert = require('assert');
const path = require('path');
const h = require('./harness');
const {WaitStarted, SkipToMenu, StartOnePlayerGame, DialogOpen, kColumn0, kColumn5, Run} = require('./lib');

Run(async ({browser, url, args}) => {
  // The first pack of the data is held back until the loading screen has been looked at.
  let heldData = null;
  const {page, log} = await h.Open(browser, url, {
    intercept: (req) => {
      if (/\/title\.data\.[0-9a-f]+\.zst$/.test(req.url()) && !heldData) heldData = req;
      else req.continue();
    },
  });
  await h.WaitUntil(20, 'request for the data', async () => heldData !== null);
  await h.InstallHelpers(page);
    await h.WaitUntil(10, 'splash picture on the loading screen', () => page.evaluate(() => {
    const c = document.getElementById('splash');
    return !document.getElementById('loading').hidden && c.width > 0 &&
      c.getContext('2d').getImageData(c.width >> 1, c.height >> 1, 1, 1).data[3] === 255;
  }));
  const canvasHidden = await page.evaluate(() => document.getElementById('screen').hidden);
  // The key colour of the picture is cut out, the rest shows as it is.
  const cut = await page.evaluate(() => {
    const c = document.getElementById('splash');
    const shown = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const q = document.createElement('canvas');
    return new Promise((resolve) => {
      const img = new Image();
      img.onload = () => {
        q.width = img.width;
        q.height = img.height;
        const g = q.getContext('2d');
        g.drawImage(img, 0, 0);
        const p = g.getImageData(0, 0, q.width, q.height).data;
        let keyed = 0, wrong = 0;
        for (let i = 0; i < p.length; i += 4) {
          const key = p[i] === 0x80 && p[i + 1] === 0x80 && p[i + 2] === 0x80;
          if (key) keyed++;
          if (key ? shown[i + 3] !== 0 : (shown[i + 3] !== 255 || shown[i] !== p[i] || shown[i + 1] !== p[i + 1] || shown[i + 2] !== p[i + 2])) wrong++;
        }
        resolve({keyed, wrong, size: [q.width, q.height], shownSize: [c.width, c.height]});
      };
      img.src = 'Splash.bmp';
    });
  });
  assert.ok(canvasHidden, 'the game canvas showed before the data came');
  assert.deepStrictEqual(cut.shownSize, cut.size, 'the loading screen shows the splash at its size');
  assert.ok(cut.keyed > 0, 'the splash picture has no key colour to cut out');
  assert.strictEqual(cut.wrong, 0, 'pixels of the splash on the loading screen differ from the picture');
  if (args.out) await page.screenshot({path: path.join(args.out, 'web-loading.png')});
  heldData.continue();

  // The progress bar reaches its end and the title picture follows.
  await WaitStarted(page);
  const progress = await page.evaluate(() => document.getElementById('bar').getAttribute('aria-valuenow'));
  assert.strictEqual(progress, '100', 'the progress bar did not reach the end of the data');
  const title = await h.LoadPicture(page, path.join(args.data, 'PICT_300.png'));
  await h.WaitLike(page, title, [0, 0, 640, 480], 15, 20, 'the title picture');
  if (args.out) await page.screenshot({path: path.join(args.out, 'web-title.png')});
  // The canvas is shown at a whole multiple of the game's screen.
  const size = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.width, r.height];
  });
  assert.ok(size[0] % 640 === 0 && size[1] % 480 === 0 && size[0] / 640 === size[1] / 480,
    `the canvas is shown at ${size[0]} x ${size[1]}`);

  await h.Click(page, 320, 240);
  await SkipToMenu(page, args.data, 1);
  if (args.out) await page.screenshot({path: path.join(args.out, 'web-menu.png')});

  await StartOnePlayerGame(page, args.data);
  // A held key steps the pair once at once and then every 12 ticks: five steps
  // across the board take 48 ticks.
  await h.Hold(page, 'KeyA', 1200);
  await page.evaluate(() => window.quarvelTest.keep('left'));
  await h.Hold(page, 'KeyD', 1200);
  await page.evaluate(() => window.quarvelTest.keep('right'));
  const d0 = await h.Difference(page, 'left', 'right', kColumn0);
  const d5 = await h.Difference(page, 'left', 'right', kColumn5);
  assert.ok(d0 > 5 && d5 > 5, `A and D did not carry the pair across the board (${d0} %, ${d5} %)`);
  if (args.out) await page.screenshot({path: path.join(args.out, 'web-game.png')});

  // With the focus on the page's button, the keys do not reach the game.
  await page.focus('#fullscreen');
  await h.Hold(page, 'KeyA', 1200);
  await page.evaluate(() => window.quarvelTest.keep('unfocused'));
  const away = await h.Difference(page, 'right', 'unfocused', kColumn0);
  assert.ok(away <= 2, `A moved the pair while the game did not have the focus (${away} %)`);
  const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY, document.documentElement.scrollTop]);
  await page.focus('#canvas');
  for (const key of ['ArrowDown', 'Space', 'PageDown', 'ArrowUp']) await h.Press(page, key);
  const after = await page.evaluate(() => [window.scrollX, window.scrollY, document.documentElement.scrollTop]);
  assert.deepStrictEqual(after, scrolled, 'the page scrolled on the game\'s keys');

  // The page's button and Alt+Enter switch full screen on and off; the game keeps
  // a whole multiple of its screen and the focus.
  const full = () => page.evaluate(() => document.fullscreenElement === document.getElementById('stage'));
  await page.click('#fullscreen');
  await h.WaitUntil(5, 'full screen after the button', full);
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await h.WaitUntil(5, 'window after Alt+Enter', async () => !(await full()));
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await h.WaitUntil(5, 'full screen after Alt+Enter', full);
  const shown = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.width / 640, r.height / 480, document.activeElement && document.activeElement.id];
  });
  assert.ok(shown[0] === shown[1] && Number.isInteger(shown[0]) && shown[0] >= 1, `full screen shows the game at ${shown}`);
  assert.strictEqual(shown[2], 'canvas', 'the game lost the focus to the switch');
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await h.WaitUntil(5, 'window after Alt+Enter', async () => !(await full()));

  await h.Press(page, 'Escape');
  await h.WaitUntil(5, 'pause dialog', () => DialogOpen(page));
  await h.MoveMouse(page, 400, 420);
  await h.Sleep(500);
  if (args.out) await page.screenshot({path: path.join(args.out, 'web-pause.png')});
  await h.Press(page, 'Escape');
  await h.WaitUntil(5, 'closing of the pause dialog', async () => !(await DialogOpen(page)));

  assert.deepStrictEqual(h.ConsoleErrors(log), [], 'errors in the browser console');
  console.log('play: loading screen, title, menu, keys, focus and pause as expected');
});
