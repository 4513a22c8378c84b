// The configuration folder lives in the browser's IndexedDB: a key bound anew on the
// start menu's controls page is in IndexedDB within a second, while the menu is still
// up, and there after a reload; a high score entered after a game is there after a
// reload too, and the game plays with the binding it read back.
'use strict';
const assert = require('assert');
const h = require('./harness');
const {WaitStarted, SkipToMenu, WaitMenu, StartOnePlayerGame, DialogOpen, kColumn0, Run} = require('./lib');

const kPrefs = '/Configuration/Preferences.ini';

function PrefsLine(text, key) {
  const m = new RegExp(`^${key}: ([0-9A-F]*)`, 'm').exec(text);
  return m ? m[1] : null;
}

async function ReadPrefs(page) {
  return page.evaluate((file) => {
    try {
      return new TextDecoder().decode(Module.FS.readFile(file));
    } catch (err) {
      return null;
    }
  }, kPrefs);
}

// Waits until the page has written the folder to IndexedDB after the file came to
// satisfy `test`.
async function WaitKept(page, what, test) {
  let text = null;
  await h.WaitUntil(20, what, async () => {
    text = await ReadPrefs(page);
    return text !== null && test(text);
  });
  // A write already under way when the file changed may have missed it: the page
  // answers once a write begun after this call has landed.
  const err = await page.evaluate(() => new Promise((resolve) => window.quarvelPage.saveConfiguration(resolve)));
  assert.strictEqual(err, null, 'the write to IndexedDB failed');
  return text;
}

// The preferences file as IndexedDB holds it now, read from the store itself.
async function StoredPrefs(page) {
  return page.evaluate((file) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/Configuration');
    open.onerror = () => reject(new Error('IndexedDB did not open'));
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        db.close();
        resolve(null);
        return;
      }
      const get = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get(file);
      get.onsuccess = () => {
        db.close();
        resolve(get.result && get.result.contents ? new TextDecoder().decode(get.result.contents) : null);
      };
      get.onerror = () => reject(new Error('the file could not be read from IndexedDB'));
    };
  }), kPrefs);
}

// Puts a preferences file in IndexedDB with no game running beside it (a running
// game saves what it holds, merged with the file, a few times a second), from a
// file of the site opened in the tab, then starts the game again. That file's tab
// asks for a favicon the site has none of: that miss is no error of the game's.
async function SeedPrefs(page, log, url, text) {
  const before = log.length;
  await page.goto(new URL('Icon_32.png', url).href, {waitUntil: 'load'});
  // What the game's page may still have been writing as it went is let finish.
  await h.Sleep(500);
  const err = await page.evaluate((file, t) => new Promise((resolve) => {
    const open = indexedDB.open('/Configuration');
    open.onerror = () => resolve('IndexedDB did not open');
    open.onsuccess = () => {
      const db = open.result;
      const store = db.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
      const get = store.get(file);
      get.onsuccess = () => {
        const entry = get.result;
        if (!entry) {
          resolve('no preferences file in IndexedDB to seed');
          return;
        }
        entry.contents = new TextEncoder().encode(t);
        entry.timestamp = entry.timestamp instanceof Date ? new Date() : Date.now();
        const put = store.put(entry, file);
        put.onsuccess = () => {
          db.close();
          resolve(null);
        };
        put.onerror = () => resolve('the file could not be written to IndexedDB');
      };
      get.onerror = () => resolve('the file could not be read from IndexedDB');
    };
  }), kPrefs, text);
  assert.strictEqual(err, null, err);
  // (asked for by the tab and again through the service worker)
  log.splice(before, log.length - before, ...log.slice(before).filter((m) => !/status of 404/.test(m.text)));
  await page.goto(url, {waitUntil: 'load'});
  await WaitStarted(page);
}

async function Reload(page) {
  await page.reload({waitUntil: 'load'});
  await WaitStarted(page);
}

// J, not A, moves the pair into the left column.
async function CheckLeftIsJ(page) {
  await h.Hold(page, 'KeyD', 1200);
  await page.evaluate(() => window.quarvelTest.keep('right'));
  await h.Hold(page, 'KeyA', 1200);
  await page.evaluate(() => window.quarvelTest.keep('a'));
  const a = await h.Difference(page, 'right', 'a', kColumn0);
  assert.ok(a <= 2, `A still moved the pair to the left column (${a} %)`);
  await h.Hold(page, 'KeyJ', 1200);
  await page.evaluate(() => window.quarvelTest.keep('j'));
  const j = await h.Difference(page, 'a', 'j', kColumn0);
  assert.ok(j > 5, `J did not move the pair to the left column (${j} %)`);
}

Run(async ({browser, url, args}) => {
  const {page, log} = await h.Open(browser, url);
  await WaitStarted(page);
  await SkipToMenu(page, args.data);
  // A table of ten scores of nothing, so that the short game below enters it: the
  // file holds only that line, and the game keeps its defaults for the rest.
  let weak = '';
  for (let i = 0; i < 10; i++) weak += Buffer.from(`Nobody ${i}`.padEnd(40, '\0')).toString('hex').toUpperCase() + '00000000';
  await SeedPrefs(page, log, url, `high: ${weak}\n`);
  assert.strictEqual(PrefsLine(await ReadPrefs(page) || '', 'high'), weak, 'the weak table was lost on the reload');
  await SkipToMenu(page, args.data);

  // "Controls": player 1's left key becomes J.
  await h.Click(page, 233, 455);
  await h.WaitUntil(10, 'controls page', () => DialogOpen(page, true));
  await h.Click(page, 200, 240);
  await h.Sleep(300);
  await h.Press(page, 'KeyJ');
  await h.Click(page, 225, 350);
  await WaitMenu(page, args.data);
  // Within a second, with the menu still up, the binding is in IndexedDB, and a
  // reload finds it.
  await h.Sleep(1000);
  const stored = await StoredPrefs(page);
  assert.ok(stored && (PrefsLine(stored, 'keys') || '').startsWith('6A000000'),
    `the new binding did not reach IndexedDB within a second: ${stored && PrefsLine(stored, 'keys')}`);
  await Reload(page);
  const reread = await ReadPrefs(page);
  assert.ok(reread && (PrefsLine(reread, 'keys') || '').startsWith('6A000000'), 'the new binding was lost on the reload');
  await SkipToMenu(page, args.data);

  // A game ended at once from the pause dialog enters the table: the name is typed.
  await StartOnePlayerGame(page, args.data);
  await h.Press(page, 'Escape');
  await h.WaitUntil(5, 'pause dialog', () => DialogOpen(page));
  await h.Sleep(300);
  await page.evaluate(() => window.quarvelTest.keep('pause'));
  await h.Click(page, 400, 250);  // "End Game"
  // The name is typed once the high-score dialog stands in the pause dialog's place.
  await h.WaitUntil(30, 'high-score dialog', async () =>
    await DialogOpen(page) && (await h.Difference(page, 'pause', '', [120, 130, 400, 220])) > 5);
  await h.Sleep(300);
  await page.keyboard.type('Webby', {delay: 80});
  await h.Press(page, 'Enter');
  const name = Buffer.from('Webby').toString('hex').toUpperCase();
  const text = await WaitKept(page, 'the new high score and key in the file', (t) =>
    (PrefsLine(t, 'high') || '').startsWith(name) && (PrefsLine(t, 'keys') || '').startsWith('6A000000'));
  const keys = PrefsLine(text, 'keys');
  const scores = PrefsLine(text, 'high');

  // Clicks through the game-over screens back to the menu (beside the menu's
  // buttons), then a reload.
  await h.WaitUntil(60, 'start menu after the game', async () => {
    if ((await h.Difference(page, '', 'PICT_302.png', [140, 0, 360, 140])) <= 15) return true;
    await h.Click(page, 40, 460);
    return false;
  });
  await Reload(page);
  const back = await ReadPrefs(page);
  assert.ok(back, 'no preferences file after the reload');
  assert.strictEqual(PrefsLine(back, 'keys'), keys, 'the key binding after the reload');
  assert.strictEqual(PrefsLine(back, 'high'), scores, 'the high scores after the reload');
  await SkipToMenu(page, args.data);
  await StartOnePlayerGame(page, args.data);
  await CheckLeftIsJ(page);
  assert.deepStrictEqual(h.ConsoleErrors(log), [], 'errors in the browser console');
  console.log('persist: the key binding and the high score survive a reload');
});
