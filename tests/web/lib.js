// What the web tests share beyond the harness: the way through the opening
// pictures to the start menu, and the checks of the pause dialog.
'use strict';
const path = require('path');
const h = require('./harness');

function Args() {
  const [site, data, out] = process.argv.slice(2);
  if (!site || !data) {
    console.error(`usage: node ${path.basename(process.argv[1])} <site folder> <Quarvel-Data folder> [screenshot folder]`);
    process.exit(2);
  }
  return {site, data, out};
}

async function WaitStarted(page) {
  await h.WaitUntil(60, 'start of the game', () =>
    page.evaluate(() => typeof Module === 'object' && !!Module.quarvelStarted && Module.quarvelStarted()));
  await h.InstallHelpers(page);
}

// From the start of the game: each opening picture (title, story, credits) is waited
// for and clicked away, then the start menu is waited for (compared on its calm middle).
// `from` skips the pictures already clicked away.
async function SkipToMenu(page, data, from = 0) {
  for (const id of [300, 1313, 666].slice(from)) {
    const name = await h.LoadPicture(page, path.join(data, `PICT_${id}.png`));
    await h.WaitLike(page, name, [0, 0, 640, 480], 15, 20, `opening picture ${id}`);
    await h.Click(page, 320, 240);
  }
  const menu = await h.LoadPicture(page, path.join(data, 'PICT_302.png'));
  await h.WaitLike(page, menu, [140, 0, 360, 300], 20, 20, 'the start menu');
}

// The start menu again, compared on its logo, which no item's dimming reaches.
async function WaitMenu(page, data) {
  const menu = await h.LoadPicture(page, path.join(data, 'PICT_302.png'));
  await h.WaitLike(page, menu, [140, 0, 360, 140], 15, 20, 'the start menu');
}

// "1 Player" on the start menu, then the first stage's window.
async function StartOnePlayerGame(page, data) {
  await h.Click(page, 300, 250);
  const stage = await h.LoadPicture(page, path.join(data, 'PICT_1001.png'));
  await h.WaitLike(page, stage, [0, 440, 640, 40], 25, 20, 'the first stage');
  await h.Sleep(300);
}

// The dialog box stands open: its black outline across the screen, a lit inside.
async function DialogOpen(page, tall) {
  const top = tall ? 108 : 120, bottom = tall ? 371 : 359;
  return page.evaluate((t, b) => {
    const q = window.quarvelTest;
    return q.brightness([100, t, 440, 1]) < 10 && q.brightness([100, b, 440, 1]) < 10 &&
      q.brightness([120, 190, 400, 100]) > 20;
  }, top, bottom);
}

// The columns of the left board, leftmost and rightmost.
const kColumn0 = [76, 96, 24, 288];
const kColumn5 = [196, 96, 24, 288];

// Runs a test body with a browser of its own and the site served; reports failure
// through the exit status.
async function Run(body) {
  const args = Args();
  const {server, url} = await h.Serve(args.site, 0);
  const {browser, cleanup} = await h.Launch();
  let status = 0;
  try {
    await body({browser, url, args});
  } catch (err) {
    console.error(`FAILED: ${err && err.stack ? err.stack : err}`);
    status = 1;
    // What the page showed when it failed, beside the other screenshots.
    if (args.out) {
      const name = path.basename(process.argv[1], '.js');
      const pages = await browser.pages().catch(() => []);
      for (let i = 0; i < pages.length; i++) {
        await pages[i].screenshot({path: path.join(args.out, `web-failed-${name}-${i}.png`)}).catch(() => {});
      }
    }
  } finally {
    await cleanup().catch(() => {});
    server.close();
  }
  process.exit(status);
}

module.exports = {Args, WaitStarted, SkipToMenu, WaitMenu, StartOnePlayerGame, DialogOpen, kColumn0, kColumn5, Run};
