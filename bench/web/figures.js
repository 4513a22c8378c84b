// The web version's figures: the size of each file the page loads (as sent and
// gzip-compressed), the time from opening the page to the title picture on
// localhost, and the cost of the game's frames during a minute of play in headless
// Chromium (performance.now around each frame that ran without waiting).
//   NODE_PATH=tests/web/node_modules node bench/web/figures.js build-web/site build/Quarvel-Data [seconds]
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const h = require('../../tests/web/harness');
const lib = require('../../tests/web/lib');

const [site, data, secondsArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 60);

// The build's table of files (web/site.js), as index.html carries it.
function SiteTable() {
  const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  return JSON.parse(/window\.quarvelSite = (.*);<\/script>/.exec(html)[1]);
}

function Sizes() {
  const table = SiteTable();
  const rows = [];
  let sent = 0, gz = 0;
  const names = ['index.html', ...Object.values(table.files), ...table.packs.map((p) => p.url)];
  for (const f of names) {
    const bytes = fs.readFileSync(path.join(site, f));
    const packed = f.endsWith('.zst') || f.endsWith('.png');
    const g = packed ? bytes.length : zlib.gzipSync(bytes, {level: 9}).length;
    const br = packed ? bytes.length : zlib.brotliCompressSync(bytes).length;
    rows.push({file: f, bytes: bytes.length, gzip: g, br});
    sent += bytes.length;
    gz += g;
  }
  return {rows, total: sent, totalGzip: gz};
}

function Percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

(async () => {
  const sizes = Sizes();
  for (const r of sizes.rows) {
    console.log(`${r.file.padEnd(40)} ${String(r.bytes).padStart(9)} B  gzip ${String(r.gzip).padStart(9)} B  brotli ${String(r.br).padStart(9)} B`);
  }
  console.log(`all files: ${(sizes.total / 1048576).toFixed(2)} MiB, gzip-compressed ${(sizes.totalGzip / 1048576).toFixed(2)} MiB (goal under 8 MiB)`);

  const {server, url} = await h.Serve(site, 0);
  const {browser, cleanup} = await h.Launch();
  try {
    // Load time: three fresh openings, each until the title picture stands on the canvas.
    const loads = [];
    for (let i = 0; i < 3; i++) {
      const page = await browser.newPage();
      await page.goto('about:blank');
      await page.goto(url, {waitUntil: 'load'});
      await lib.WaitStarted(page);
      const title = await h.LoadPicture(page, path.join(data, 'PICT_300.png'));
      let d = 100;
      while (d > 15) {
        d = await h.Difference(page, '', title, [0, 0, 640, 480]);
        if (d > 15) await h.Sleep(20);
      }
      loads.push(await page.evaluate(() => performance.now()));
      await page.close();
    }
    console.log(`page opened to title picture: ${loads.map((ms) => Math.round(ms) + ' ms').join(', ')} (goal within 2 s)`);

    const page = await browser.newPage();
    await page.goto(url, {waitUntil: 'load'});
    await lib.WaitStarted(page);
    await lib.SkipToMenu(page, data);
    await lib.StartOnePlayerGame(page, data);
    await page.evaluate(() => { window.quarvelPage.frames.length = 0; });
    // A minute of play: the pair moved, turned and dropped as a hurried hand would.
    const keys = ['KeyA', 'KeyD', 'KeyS', 'KeyX', 'KeyD', 'KeyS'];
    const end = Date.now() + seconds * 1000;
    let k = 0;
    while (Date.now() < end) {
      await h.Hold(page, keys[k++ % keys.length], 120);
      await h.Sleep(150);
      // A lost round's continue page: go on playing.
      if (await lib.DialogOpen(page)) await h.Click(page, 230, 310);
    }
    const frames = await page.evaluate(() => window.quarvelPage.frames.slice());
    frames.sort((a, b) => a - b);
    console.log(`frames of play over ${seconds} s: ${frames.length}; median ${Percentile(frames, 0.5).toFixed(3)} ms, ` +
      `99th percentile ${Percentile(frames, 0.99).toFixed(3)} ms, worst ${frames[frames.length - 1].toFixed(3)} ms (goal worst under 2 ms)`);
    console.log(`the ten dearest frames: ${frames.slice(-10).map((ms) => ms.toFixed(1)).join(', ')} ms; ` +
      `frames over 2 ms: ${frames.filter((ms) => ms >= 2).length}`);
    await page.screenshot({path: path.join(site, '..', 'web-bench-last.png')});
  } finally {
    await cleanup();
    server.close();
  }
})().catch((err) => {
  console.error(err);
  process.exit(1);
});
