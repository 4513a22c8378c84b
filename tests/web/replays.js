// Replays in the browser: a game played in the page is kept in the Replays folder of
// the configuration folder, which lives in IndexedDB, pruned to the newest fifty there
// too, a keep mark reaching the store; the Replays page lists it before and after a
// reload; D on the page hands it over as a download whose bytes are the replay's and
// play back to its end with the desktop game; a damaged replay dropped on the page is
// turned away with the reader's sentence, and a good one dropped on the start menu
// plays at once.
'use strict';
const assert = require('assert');
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness');
const {WaitStarted, SkipToMenu, WaitMenu, StartOnePlayerGame, DialogOpen, Run} = require('./lib');

const kFolder = '/Configuration/Replays';
// The Replays page's first two rows, where the newest replay's line stands.
const kRows = [120, 200, 400, 64];
// Fifty replays from long ago (not replays at all inside, as the page lists them as
// damaged) and one of them marked to keep, put in before the game: the game's own
// makes fifty-one unmarked ones, and the oldest goes.
const kOld = Array.from({length: 50}, (_, i) => `2001-01-01 00-00-${String(i).padStart(2, '0')} 1 Player.qreplay`);
const kOldKept = '2000-01-01 00-00-00 1 Player (kept).qreplay';

// The names in the game's folder, as the game sees them.
async function FolderNames(page) {
  return page.evaluate((folder) => {
    try {
      return Module.FS.readdir(folder).filter((n) => n !== '.' && n !== '..').sort();
    } catch (err) {
      return [];
    }
  }, kFolder);
}

// The names IndexedDB holds in the folder, read from the store itself.
async function StoredNames(page) {
  return page.evaluate((folder) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/Configuration');
    open.onerror = () => reject(new Error('IndexedDB did not open'));
    open.onsuccess = () => {
      const db = open.result;
      const keys = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').getAllKeys();
      keys.onsuccess = () => {
        db.close();
        resolve(keys.result.filter((k) => k.startsWith(folder + '/')).map((k) => k.slice(folder.length + 1)).sort());
      };
      keys.onerror = () => reject(new Error('the keys could not be read from IndexedDB'));
    };
  }), kFolder);
}

async function SaveNow(page) {
  const err = await page.evaluate(() => new Promise((resolve) => window.quarvelPage.saveConfiguration(resolve)));
  assert.strictEqual(err, null, 'the write to IndexedDB failed');
}

async function OpenReplaysPage(page) {
  await h.Click(page, 390, 180);
  await h.Sleep(1500);
  await h.MoveMouse(page, 630, 10);
  await h.Sleep(300);
}

// A file dropped on the canvas, as the browser hands it to the page.
async function Drop(page, name, bytes) {
  await page.evaluate((n, b64) => {
    const data = Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([data], n, {type: 'application/octet-stream'}));
    const canvas = document.getElementById('canvas');
    canvas.dispatchEvent(new DragEvent('dragover', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    canvas.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, name, Buffer.from(bytes).toString('base64'));
}

// The screen stands black but for the bar at its foot, which says something.
async function SaysOnBlack(page) {
  return page.evaluate(() => {
    const q = window.quarvelTest;
    return q.brightness([0, 0, 640, 420]) < 2 && q.brightness([40, 436, 420, 40]) > 10;
  });
}

Run(async ({browser, url, args}) => {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'quarvel-downloads-'));
  try {
    const {page, log} = await h.Open(browser, url);
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    await WaitStarted(page);
    await SkipToMenu(page, args.data);

    // The page with no replay yet.
    await OpenReplaysPage(page);
    await page.evaluate(() => window.quarvelTest.keep('none'));
    await h.Press(page, 'Escape');
    await WaitMenu(page, args.data);

    await page.evaluate((folder, names) => {
      try {
        Module.FS.mkdir(folder);
      } catch (err) {
        // there already
      }
      for (const n of names) Module.FS.writeFile(folder + '/' + n, new TextEncoder().encode('QVREPLAY not really'));
    }, kFolder, [kOldKept, ...kOld]);
    await SaveNow(page);
    assert.strictEqual((await StoredNames(page)).length, 51, 'the old replays did not reach IndexedDB');

    // A short game, ended from the pause dialog; the game over and the credits are
    // clicked away.
    await StartOnePlayerGame(page, args.data);
    for (let i = 0; i < 3; i++) {
      await h.Hold(page, 'KeyA', 300);
      await h.Press(page, 'KeyX');
      await h.Hold(page, 'KeyD', 300);
      await h.Press(page, 'KeyS');
      await h.Sleep(400);
    }
    await h.Press(page, 'Escape');
    await h.WaitUntil(5, 'pause dialog', () => DialogOpen(page));
    await h.Sleep(300);
    await h.Click(page, 400, 250);  // "End Game"
    await h.WaitUntil(60, 'start menu after the game', async () => {
      if ((await h.Difference(page, '', 'PICT_302.png', [140, 0, 360, 140])) <= 15) return true;
      await h.Click(page, 40, 460);
      return false;
    });

    // Its replay is in the folder, the oldest unmarked one gone, the marked one kept;
    // IndexedDB comes to hold the same names without being asked.
    let names = await FolderNames(page);
    const fresh = names.filter((n) => !n.startsWith('200'));
    assert.strictEqual(fresh.length, 1, `the game left ${fresh.length} replays: ${fresh}`);
    assert.ok(/^\d{4}-\d\d-\d\d \d\d-\d\d-\d\d 1 Player\.qreplay$/.test(fresh[0]), `the replay's name: ${fresh[0]}`);
    assert.ok(!names.includes(kOld[0]) && names.includes(kOld[1]), 'the oldest replay was not the one removed');
    assert.ok(names.includes(kOldKept), 'the replay marked to keep was removed');
    assert.strictEqual(names.length, 51);
    await h.WaitUntil(5, 'IndexedDB holding the folder as it is', async () =>
      JSON.stringify(await StoredNames(page)) === JSON.stringify(names));

    // What a replay's write to IndexedDB costs: a copy of it written through alone.
    // (this game's, and one of a ten-minute game's size)
    for (const size of [0, 25676]) {
      const cost = await page.evaluate((folder, name, n) => {
        let bytes = Module.FS.readFile(folder + '/' + name);
        if (n) bytes = Uint8Array.from({length: n}, (_, i) => bytes[i % bytes.length] ^ (i >> 8));
        return new Promise((resolve) => window.quarvelPage.saveConfiguration(() => {
          Module.FS.writeFile(folder + '/timing.qreplay', bytes);
          const start = performance.now();
          window.quarvelPage.saveConfiguration(() => {
            const ms = performance.now() - start;
            Module.FS.unlink(folder + '/timing.qreplay');
            window.quarvelPage.saveConfiguration(() => resolve({bytes: bytes.length, ms}));
          });
        }));
      }, kFolder, fresh[0], size);
      console.log(`replays: a replay of ${cost.bytes} bytes written through to IndexedDB in ${cost.ms.toFixed(1)} ms`);
    }

    // The Replays page lists it first; K marks it to keep, in IndexedDB too.
    await OpenReplaysPage(page);
    const listed = await h.Difference(page, 'none', '', kRows);
    assert.ok(listed > 3, `the Replays page looks as it did with no replay (${listed} %)`);
    console.log(`replays: the rows differ from the empty page's in ${listed} % of their pixels`);
    await h.Press(page, 'KeyK');
    const kept = fresh[0].replace('.qreplay', ' (kept).qreplay');
    await h.WaitUntil(5, 'the keep mark in the folder and in IndexedDB', async () =>
      (await FolderNames(page)).includes(kept) && (await StoredNames(page)).includes(kept) &&
      !(await StoredNames(page)).includes(fresh[0]));
    await h.Sleep(500);
    // (kept as a picture, which the page after the reload gets back)
    const listedPicture = await page.evaluate(() => document.getElementById('canvas').toDataURL('image/png').split(',')[1]);
    await page.evaluate((b64) => window.quarvelTest.picture('listed', b64), listedPicture);
    names = await FolderNames(page);
    const bytes = Buffer.from(await page.evaluate((f) => Array.from(Module.FS.readFile(f)), `${kFolder}/${kept}`));

    // After a reload the folder comes back from IndexedDB, and the page lists it so.
    await page.reload({waitUntil: 'load'});
    await WaitStarted(page);
    await SkipToMenu(page, args.data);
    assert.deepStrictEqual(await FolderNames(page), names, 'the Replays folder after the reload');
    await OpenReplaysPage(page);
    await page.evaluate((b64) => window.quarvelTest.picture('listed', b64), listedPicture);
    if (args.out) await page.screenshot({path: path.join(args.out, 'web-replays-page.png')});
    const again = await h.Difference(page, 'listed', '', kRows);
    assert.ok(again <= 3, `the Replays page lists otherwise after the reload (${again} %)`);
    console.log(`replays: after the reload the rows differ in ${again} % of their pixels`);

    // D hands the replay over: the browser saves the very bytes.
    await h.Press(page, 'KeyD');
    const saved = path.join(downloads, kept);
    await h.WaitUntil(10, 'the downloaded replay', async () => fs.existsSync(saved) && fs.statSync(saved).size === bytes.length);
    assert.ok(fs.readFileSync(saved).equals(bytes), 'the downloaded file differs from the replay');
    assert.strictEqual(bytes.subarray(0, 8).toString('latin1'), 'QVREPLAY');
    // The desktop game plays it to the match, the scores and the tick count it ended with.
    // (a copy of it of our own, whose configuration folder goes with the test's)
    const built = args.out && path.join(args.out, 'quarvel');
    if (built && fs.existsSync(built)) {
      const game = path.join(downloads, 'game', 'quarvel');
      fs.mkdirSync(path.dirname(game));
      fs.copyFileSync(built, game);
      fs.chmodSync(game, 0o755);
      fs.symlinkSync(path.resolve(args.data), path.join(downloads, 'game', 'Quarvel-Data'));
      let said;
      try {
        said = execFileSync(game, ['--check-replay', saved], {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']});
      } catch (err) {
        fs.copyFileSync(saved, path.join(args.out, 'web-failed-replay.qreplay'));
        throw new Error(`the desktop game did not play the downloaded replay back: ${err.stdout || err.message}`);
      }
      assert.ok(/ended as recorded/.test(said), `the desktop game: ${said}`);
      console.log(`replays: the downloaded replay on the desktop: ${said.trim()}`);
    }

    // A damaged replay dropped on the Replays page is turned away with the reader's
    // sentence; a key goes back to the page.
    const damaged = Buffer.from(bytes);
    damaged[damaged.length >> 1] ^= 0x40;
    const before = log.length;
    await Drop(page, 'damaged.qreplay', damaged);
    await h.WaitUntil(10, 'the message about the damaged file', async () => await SaysOnBlack(page));
    const said = log.slice(before).map((m) => m.text).join('\n');
    assert.ok(/This replay file is damaged \([a-z ]+\) and cannot be played\./.test(said), `the game said: ${said}`);
    if (args.out) await page.screenshot({path: path.join(args.out, 'web-replay-damaged.png')});
    await h.Press(page, 'Space');
    await h.Sleep(1500);
    const back = await h.Difference(page, 'listed', '', kRows);
    assert.ok(back <= 3, `a key did not go back to the Replays page (${back} %)`);

    // A good one dropped on the start menu plays at once, on the first stage.
    await h.Press(page, 'Escape');
    await WaitMenu(page, args.data);
    await Drop(page, kept, bytes);
    const stage = await h.LoadPicture(page, path.join(args.data, 'PICT_1001.png'));
    await h.WaitLike(page, stage, [0, 0, 640, 30], 25, 20, 'the dropped replay playing');
    if (args.out) await page.screenshot({path: path.join(args.out, 'web-replay-dropped.png')});
    await h.Press(page, 'Escape');
    await h.Sleep(1500);
    await h.Press(page, 'Escape');
    await WaitMenu(page, args.data);
    assert.deepStrictEqual(h.ConsoleErrors(log), [], 'errors in the browser console');
    console.log('replays: kept in IndexedDB through a reload, downloaded, and opened when dropped');
  } finally {
    fs.rmSync(downloads, {recursive: true, force: true});
  }
});
