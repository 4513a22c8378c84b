// The game fills the window's largest 4:3 area: at a whole-number scale when one
// comes near it, else at that largest size itself, cut to whole device pixels. Either
// way every pixel shown is one of the game's own pixels, never a blend of two. A
// laptop's 1280 x 800 window and its full screen take the large exact size.
'use strict';
const assert = require('assert');
const path = require('path');
const h = require('./harness');
const {WaitStarted, Run} = require('./lib');

// Window sizes and what the game should take of them.
const kCases = [
  {w: 1280, h: 800, whole: false, minHeightShare: 0.9},
  {w: 1366, h: 768, whole: false, minHeightShare: 0.9},
  {w: 1440, h: 900, whole: false, minHeightShare: 0.9},
  {w: 1400, h: 1100, whole: true, scale: 2},
  {w: 1920, h: 1080, whole: true, scale: 2},
  {w: 800, h: 620, whole: true, scale: 1},
  {w: 500, h: 420, whole: false, minHeightShare: 0.8},
];

async function Shown(page) {
  return page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height, w: innerWidth, h: innerHeight, ratio: devicePixelRatio};
  });
}

// Every pixel of the screenshot of the game's area is the colour of the game pixel
// under it or of one beside it: nothing is smoothed between them.
async function BlendedShare(page, shown) {
  const shot = await page.screenshot({encoding: 'base64',
    clip: {x: shown.left, y: shown.top, width: shown.width, height: shown.height}});
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (ch) => ch.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes]), {colorSpaceConversion: 'none'});
    const work = document.createElement('canvas');
    work.width = bitmap.width;
    work.height = bitmap.height;
    const g = work.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const W = work.width, H = work.height;
    const got = g.getImageData(0, 0, W, H).data;
    const c = document.getElementById('canvas');
    const source = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const sx = 640 / W, sy = 480 / H;
    let blended = 0;
    for (let y = 0; y < H; y++) {
      for (let x = 0; x < W; x++) {
        const i = 4 * (y * W + x);
        const gx = Math.min(639, Math.floor((x + 0.5) * sx)), gy = Math.min(479, Math.floor((y + 0.5) * sy));
        let found = false;
        for (let dy = -1; dy <= 1 && !found; dy++) {
          for (let dx = -1; dx <= 1 && !found; dx++) {
            const px = gx + dx, py = gy + dy;
            if (px < 0 || py < 0 || px > 639 || py > 479) continue;
            const j = 4 * (py * 640 + px);
            found = Math.abs(source[j] - got[i]) <= 3 && Math.abs(source[j + 1] - got[i + 1]) <= 3 &&
              Math.abs(source[j + 2] - got[i + 2]) <= 3;
          }
        }
        if (!found) blended++;
      }
    }
    return blended / (W * H);
  }, shot);
}

Run(async ({browser, url, args}) => {
  const {page, log} = await h.Open(browser, url);
  await WaitStarted(page);
  // The title picture, still for the screenshots.
  const title = await h.LoadPicture(page, path.join(args.data, 'PICT_300.png'));
  await h.WaitLike(page, title, [0, 0, 640, 480], 3, 20, 'the title picture');
  for (const c of kCases) {
    await page.setViewport({width: c.w, height: c.h});
    await h.Sleep(200);
    const s = await Shown(page);
    const what = `${c.w} x ${c.h}`;
    assert.ok(Math.abs(s.width * 3 / 4 - s.height) * s.ratio < 1, `${what}: shown at ${s.width} x ${s.height}, not 4:3`);
    assert.ok(s.left >= 0 && s.top >= 0 && s.left + s.width <= s.w && s.top + s.height <= s.h, `${what}: the game reaches out of the window`);
    const scale = s.width * s.ratio / 640;
    if (c.whole) {
      assert.strictEqual(scale, c.scale, `${what}: shown at scale ${scale}, not ${c.scale}`);
    } else {
      assert.ok(!Number.isInteger(scale), `${what}: a whole scale ${scale} where a larger size fits`);
      assert.ok(s.height >= c.h * c.minHeightShare, `${what}: the game takes ${s.height} of the window's ${c.h} pixels' height`);
    }
    const blended = await BlendedShare(page, s);
    assert.ok(blended < 0.001, `${what}: ${(blended * 100).toFixed(2)} % of the pixels shown are blends of the game's`);
    if (args.out && c.w === 1280) await page.screenshot({path: path.join(args.out, 'web-laptop-1280x800.png')});
  }
  // Full screen on a 1280 x 800 screen: the whole height.
  await page.setViewport({width: 1280, height: 800});
  await page.click('#fullscreen');
  await h.WaitUntil(5, 'full screen', () => page.evaluate(() => document.fullscreenElement !== null));
  await h.Sleep(300);
  const full = await Shown(page);
  assert.ok(full.height >= full.h - 3 && Math.abs(full.width * 3 / 4 - full.height) * full.ratio < 1,
    `full screen at ${full.w} x ${full.h} shows the game at ${full.width} x ${full.height}`);
  assert.deepStrictEqual(h.ConsoleErrors(log), [], 'errors in the browser console');
  console.log('fit: the largest 4:3 area, whole scales where they come near, every pixel one of the game\'s');
});
