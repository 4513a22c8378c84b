// Serves a folder of the web build on a free local port and drives it in the
// system's headless Chromium through puppeteer-core.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {Serve} = require('../../web/serve');

// Starts headless Chromium with a fresh profile of its own: what the page keeps
// (IndexedDB) lasts through reloads and is gone with the browser.
async function Launch() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quarvel-chromium-'));
  const args = [
    '--headless=new',
    '--disable-gpu',
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-extensions',
    '--autoplay-policy=no-user-gesture-required',
    '--window-size=1400,1100',
    `--user-data-dir=${userDataDir}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.QUARVEL_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    defaultViewport: {width: 1400, height: 1100},
    protocolTimeout: 120000,
  });
  const cleanup = async () => {
    await browser.close();
    fs.rmSync(userDataDir, {recursive: true, force: true});
  };
  return {browser, userDataDir, cleanup};
}

// Opens url in a new tab and records every console message and page error.
async function Open(browser, url, options = {}) {
  const page = await browser.newPage();
  const log = [];
  page.on('console', (msg) => log.push({type: msg.type(), text: msg.text()}));
  page.on('pageerror', (err) => log.push({type: 'pageerror', text: String(err)}));
  page.on('requestfailed', (req) => log.push({type: 'requestfailed', text: req.url()}));
  if (options.intercept) {
    await page.setRequestInterception(true);
    page.on('request', (req) => options.intercept(req));
  }
  await page.goto(url, {waitUntil: 'load'});
  return {page, log};
}

// What the page said went wrong: console errors, uncaught exceptions, failed requests.
function ConsoleErrors(log) {
  return log.filter((m) => m.type === 'error' || m.type === 'pageerror' || m.type === 'requestfailed');
}

module.exports = {Serve, Launch, Open, ConsoleErrors};

// ---- The game's screen -----------------------------------------------------------
// Every position below is in the game's own 640 x 480 pixels, whatever the scale the
// page shows the canvas at.

// Defines the page-side helpers once: snapshots of the canvas kept by name, pictures
// decoded by the browser, and the share of pixels of an area that differ by more
// than 12 % (the measure the desktop's end-to-end tests take with ImageMagick).
async function InstallHelpers(page) {
  await page.evaluate(() => {
    if (window.quarvelTest) return;
    const kept = {};
    const Pixels = (name) => {
      if (name) return kept[name];
      const c = document.getElementById('canvas');
      return c.getContext('2d').getImageData(0, 0, c.width, c.height);
    };
    window.quarvelTest = {
      keep(name) { kept[name] = Pixels(); },
      async picture(name, base64) {
        const bytes = Uint8Array.from(atob(base64), (ch) => ch.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes]), {colorSpaceConversion: 'none'});
        const c = document.createElement('canvas');
        c.width = bitmap.width;
        c.height = bitmap.height;
        const g = c.getContext('2d');
        g.drawImage(bitmap, 0, 0);
        kept[name] = g.getImageData(0, 0, c.width, c.height);
      },
      // a and b name kept pictures, or '' for the canvas now.
      difference(a, b, [x, y, w, h]) {
        const A = Pixels(a), B = Pixels(b);
        let differ = 0;
        for (let row = y; row < y + h; row++) {
          for (let col = x; col < x + w; col++) {
            const i = 4 * (row * A.width + col), j = 4 * (row * B.width + col);
            const dr = A.data[i] - B.data[j], dg = A.data[i + 1] - B.data[j + 1], db = A.data[i + 2] - B.data[j + 2];
            if (Math.sqrt((dr * dr + dg * dg + db * db) / 3) > 0.12 * 255) differ++;
          }
        }
        return Math.floor(differ * 100 / (w * h));
      },
      // The mean gray level 0..255 of an area of the canvas now.
      brightness([x, y, w, h]) {
        const A = Pixels('');
        let sum = 0;
        for (let row = y; row < y + h; row++) {
          for (let col = x; col < x + w; col++) {
            const i = 4 * (row * A.width + col);
            sum += 0.299 * A.data[i] + 0.587 * A.data[i + 1] + 0.114 * A.data[i + 2];
          }
        }
        return sum / (w * h);
      },
    };
  });
}

// Loads a picture file of the generated data into the page under its file name.
async function LoadPicture(page, file) {
  const name = path.basename(file);
  await page.evaluate((n, b) => window.quarvelTest.picture(n, b), name, fs.readFileSync(file).toString('base64'));
  return name;
}

async function Difference(page, a, b, area) {
  return page.evaluate((x, y, r) => window.quarvelTest.difference(x, y, r), a, b, area);
}

function Sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Polls until the area of the canvas differs from picture `name` in at most
// maxPercent of its pixels; throws with the last difference otherwise.
async function WaitLike(page, name, area, maxPercent, seconds, what) {
  const deadline = Date.now() + seconds * 1000;
  let d = 100;
  while (Date.now() < deadline) {
    d = await Difference(page, '', name, area);
    if (d <= maxPercent) return d;
    await Sleep(100);
  }
  throw new Error(`${what || 'the screen'} did not come to look like ${name} within ${seconds} s (last difference ${d} %)`);
}

async function WaitUntil(seconds, what, test) {
  const deadline = Date.now() + seconds * 1000;
  while (Date.now() < deadline) {
    if (await test()) return;
    await Sleep(100);
  }
  throw new Error(`no ${what} within ${seconds} s`);
}

// The page position of a game pixel, at the middle of its square.
async function PagePoint(page, x, y) {
  return page.evaluate((gx, gy) => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return [r.left + (gx + 0.5) * r.width / c.width, r.top + (gy + 0.5) * r.height / c.height];
  }, x, y);
}

// A hand's click: the pointer moves there, then the button is held a tenth of a
// second, since the game samples it once a tick.
async function Click(page, x, y) {
  const [px, py] = await PagePoint(page, x, y);
  await page.mouse.move(px, py);
  await Sleep(200);
  await page.mouse.down();
  await Sleep(100);
  await page.mouse.up();
}

async function MoveMouse(page, x, y) {
  const [px, py] = await PagePoint(page, x, y);
  await page.mouse.move(px, py);
}

async function Hold(page, key, ms) {
  await page.keyboard.down(key);
  await Sleep(ms);
  await page.keyboard.up(key);
}

async function Press(page, key) {
  await Hold(page, key, 60);
}

// Every message the browser logged as an error, but the page's own fatal-error test.
module.exports = Object.assign(module.exports, {
  InstallHelpers, LoadPicture, Difference, WaitLike, WaitUntil, Sleep, PagePoint, Click, MoveMouse, Hold, Press,
});
