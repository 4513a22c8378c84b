// Play online in the browser: a match server on the loopback (quarvel-server from the
// build, on a port the system picks) serves the page; one browser makes a room from
// the menu ("2 Players", "Play online", "Make a room"), a second opens the room's
// link, http://SERVER/#CODE, and joins it at once. A key held on the maker's page
// moves its candy on both screens, and a few seconds on, the match still runs on
// both with neither out of step. Prints the match's round trip and still time.
//
//   node online.js <site> <Quarvel-Data> <screenshot folder> <quarvel-server> [seconds]
// (the match is watched for 5 seconds after the key, or as many as given).
//   node online.js --join <link> <Quarvel-Data> <screenshot folder>
// The second form only joins the room of a link and keeps the match going while the
// desktop game across it presses its keys (tests/e2e/online_web.sh): it prints
// "joined" once the match runs, then answers each line "look NAME" on its standard
// input with "changed LEFT RIGHT", the share of pixels of its own (left) board and
// of the other's (right) board that changed since the line before, and "end" with
// whether the match went out of step.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const path = require('path');
const readline = require('readline');
const h = require('./harness');
const {WaitStarted, SkipToMenu} = require('./lib');

// The boards on the screen, in the game's pixels: the local player's on the left.
const kLeftBoard = [79, 84, 144, 312];
const kRightBoard = [417, 84, 144, 312];

// Starts the match server and resolves with its port once it listens.
function StartServer(binary, site) {
  const server = spawn(binary, ['--address', '127.0.0.1', '--port', '0', '--site', site],
                       {stdio: ['ignore', 'pipe', 'pipe']});
  let out = '';
  server.stdout.on('data', (d) => { out += d; });
  server.stderr.on('data', (d) => { out += d; });
  const log = () => out;
  const port = new Promise((resolve, reject) => {
    const deadline = Date.now() + 10000;
    (function Look() {
      const m = /listening on TCP port (\d+)/.exec(out);
      if (m) return resolve(+m[1]);
      if (server.exitCode !== null || Date.now() > deadline) return reject(new Error(`the server did not start: ${out}`));
      setTimeout(Look, 50);
    })();
  });
  return {server, port, log};
}

async function Figure(page, which) {
  return page.evaluate((w) => Module._QuarvelOnlineFigure(w), which);
}

// A page that opened a room's link: its opening pictures, then the match.
async function JoinByLink(browser, link, data) {
  const {page, log} = await h.Open(browser, link);
  await WaitStarted(page);
  for (const id of [300, 1313, 666]) {
    const name = await h.LoadPicture(page, path.join(data, `PICT_${id}.png`));
    await h.WaitLike(page, name, [0, 0, 640, 480], 15, 20, `opening picture ${id}`);
    await h.Click(page, 320, 240);
  }
  await h.WaitUntil(30, 'match on the joining page', async () => (await Figure(page, 0)) === 1);
  return {page, log};
}

// Whether a page wrote an out-of-step report into its configuration folder.
async function WentOutOfStep(page) {
  return page.evaluate(() => {
    const found = [];
    (function Walk(dir) {
      for (const name of Module.FS.readdir(dir)) {
        if (name === '.' || name === '..' || (dir === '/' && (name === 'dev' || name === 'proc'))) continue;
        const full = (dir === '/' ? '' : dir) + '/' + name;
        if (name.startsWith('Out of step')) found.push(full);
        if (Module.FS.isDir(Module.FS.stat(full).mode)) Walk(full);
      }
    })('/');
    return found;
  });
}

async function Keep(page, name) {
  await page.evaluate((n) => window.quarvelTest.keep(n), name);
}

// The match's clock on a page: ticks played over a stretch of wall time, and the
// time it stood still (what the ticks do not account for).
async function StillTime(page, ms) {
  const t0 = Date.now(), tick0 = await Figure(page, 1);
  await h.Sleep(ms);
  const t1 = Date.now(), tick1 = await Figure(page, 1);
  const played = (tick1 - tick0) * 1000 / 60;
  return {ticks: tick1 - tick0, stillMs: Math.max(0, Math.round(t1 - t0 - played)), wallMs: t1 - t0};
}

async function TwoBrowsers([site, data, out, serverBinary, secondsArg]) {
  const seconds = Math.max(1, +secondsArg || 5);
  const {server, port, log} = StartServer(serverBinary, site);
  const url = `http://127.0.0.1:${await port}/`;
  const maker = await h.Launch();
  const joiner = await h.Launch();
  let status = 0;
  try {
    const a = await h.Open(maker.browser, url);
    await WaitStarted(a.page);
    await SkipToMenu(a.page, data);
    // "2 Players", then "Play online" (the page's second line) and "Make a room".
    await h.Click(a.page, 318, 324);
    await h.Sleep(1000);
    await h.Press(a.page, '2');
    await h.Sleep(1000);
    await h.Press(a.page, '1');
    await h.WaitUntil(10, 'room on the server', async () => /room [A-Z]{8} opened \(websocket\)/.test(log()));
    const code = /room ([A-Z]{8}) opened/.exec(log())[1];
    await h.Sleep(500);
    if (out) await a.page.screenshot({path: path.join(out, 'web-online-room.png')});
    const b = await JoinByLink(joiner.browser, `${url}#${code}`, data);
    await h.WaitUntil(10, 'match on the making page', async () => (await Figure(a.page, 0)) === 1);
    await h.InstallHelpers(b.page);
    // Both open the round with the difficulty choice, each candy in its picker: a key
    // held on the maker's page moves its candy there and on the joiner's right board.
    await h.Sleep(1500);
    await Keep(a.page, 'before');
    await Keep(b.page, 'before');
    await h.Hold(a.page, 'a', 400);
    await h.Sleep(700);
    const makerOwn = await h.Difference(a.page, '', 'before', kLeftBoard);
    const joinerOther = await h.Difference(b.page, '', 'before', kRightBoard);
    const joinerOwn = await h.Difference(b.page, '', 'before', kLeftBoard);
    console.log(`changed: the maker's board on its page ${makerOwn} %, on the joiner's ${joinerOther} %; the joiner's own ${joinerOwn} %`);
    if (out) {
      await a.page.screenshot({path: path.join(out, 'web-online-maker.png')});
      await b.page.screenshot({path: path.join(out, 'web-online-joiner.png')});
    }
    if (makerOwn < 1) throw new Error("the maker's candy did not move on its own page");
    if (joinerOther < 1) throw new Error("the maker's candy did not move on the joiner's page");
    if (joinerOwn * 3 > joinerOther) throw new Error("the joiner's own board changed as much as the maker's");
    // The match plays on: the clocks of both run, and neither went out of step.
    const still = await Promise.all([StillTime(a.page, seconds * 1000), StillTime(b.page, seconds * 1000)]);
    const rtt = [await Figure(a.page, 2), await Figure(b.page, 2)];
    console.log(`over ${seconds} s: the maker played ${still[0].ticks} ticks (still ${still[0].stillMs} ms), ` +
                `the joiner ${still[1].ticks} (still ${still[1].stillMs} ms); round trip ${rtt[0]} / ${rtt[1]} ms`);
    for (const [who, p] of [['maker', a.page], ['joiner', b.page]]) {
      if ((await Figure(p, 0)) !== 1) throw new Error(`the match ended on the ${who}'s page`);
      const reports = await WentOutOfStep(p);
      if (reports.length) throw new Error(`the ${who}'s page went out of step: ${reports.join(', ')}`);
    }
    for (const [who, l] of [['maker', a.log], ['joiner', b.log]]) {
      const errors = h.ConsoleErrors(l);
      if (errors.length) throw new Error(`the ${who}'s page logged errors: ${JSON.stringify(errors)}`);
    }
    if (/room [A-Z]{8} closed/.test(log())) throw new Error(`the room closed during the match: ${log()}`);
    console.log(`online: a room made on one page (code ${code}), joined from its link on another; a key on the maker moved its candy on both`);
  } catch (err) {
    console.error(`FAILED: ${err && err.stack ? err.stack : err}\nserver: ${log()}`);
    status = 1;
    if (out) {
      for (const [who, b] of [['maker', maker], ['joiner', joiner]]) {
        const pages = await b.browser.pages().catch(() => []);
        for (let i = 0; i < pages.length; i++)
          await pages[i].screenshot({path: path.join(out, `web-failed-online-${who}-${i}.png`)}).catch(() => {});
      }
    }
  } finally {
    await maker.cleanup().catch(() => {});
    await joiner.cleanup().catch(() => {});
    server.kill('SIGTERM');
  }
  process.exit(status);
}

// The page across a desktop game: joins by the link, then looks when told to.
async function JoinForDesktop([link, data, out]) {
  const browser = await h.Launch();
  let status = 0;
  try {
    const b = await JoinByLink(browser.browser, link, data);
    await h.InstallHelpers(b.page);
    await Keep(b.page, 'last');
    console.log('joined');
    const lines = readline.createInterface({input: process.stdin});
    for await (const line of lines) {
      const [word, name] = line.trim().split(/\s+/);
      if (word === 'look') {
        const own = await h.Difference(b.page, '', 'last', kLeftBoard);
        const other = await h.Difference(b.page, '', 'last', kRightBoard);
        await Keep(b.page, 'last');
        if (out && name) await b.page.screenshot({path: path.join(out, `${name}.png`)});
        console.log(`changed ${own} ${other}`);
      } else if (word === 'end') {
        const still = await StillTime(b.page, 3000);
        const reports = await WentOutOfStep(b.page);
        const playing = await Figure(b.page, 0);
        console.log(`end playing ${playing} outofstep ${reports.length} ticks ${still.ticks} still ${still.stillMs} rtt ${await Figure(b.page, 2)}`);
        break;
      }
    }
  } catch (err) {
    console.error(`FAILED: ${err && err.stack ? err.stack : err}`);
    status = 1;
  } finally {
    await browser.cleanup().catch(() => {});
  }
  process.exit(status);
}

const argv = process.argv.slice(2);
if (argv[0] === '--join') JoinForDesktop(argv.slice(1));
else if (argv.length >= 4 && fs.existsSync(argv[3])) TwoBrowsers(argv);
else {
  console.error('usage: node online.js <site> <Quarvel-Data> <screenshot folder> <quarvel-server>\n' +
                '       node online.js --join <link> <Quarvel-Data> <screenshot folder>');
  process.exit(2);
}
