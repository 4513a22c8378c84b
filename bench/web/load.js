// The time from opening the page's address to the game's first picture on the
// canvas, and the bytes that came over the wire, for a first visit (a fresh browser
// profile) and a return visit (the same profile, a new tab), on localhost and with
// Chrome's throttling presets Fast 4G and Fast 3G. Prints one table row per case.
//   NODE_PATH=tests/web/node_modules node bench/web/load.js build-web/site [runs]
'use strict';
const path = require('path');
const {PredefinedNetworkConditions} = require('puppeteer-core');
const h = require('../../tests/web/harness');

const [site, runsArg] = process.argv.slice(2);
const runs = Number(runsArg || 1);
const kNetworks = [['localhost', null], ['Fast 4G', PredefinedNetworkConditions['Fast 4G']],
  ['Fast 3G', PredefinedNetworkConditions['Fast 3G']]];

// Opens the page in a new tab under `network` and waits for the game's first
// picture: the canvas shown with something drawn on it.
async function Visit(browser, url, network) {
  const page = await browser.newPage();
  const client = await page.createCDPSession();
  await client.send('Network.enable');
  let bytes = 0;
  const byKind = {};
  const urls = new Map();
  client.on('Network.responseReceived', (e) => urls.set(e.requestId, e.response.url));
  client.on('Network.loadingFinished', (e) => {
    bytes += e.encodedDataLength;
    const u = urls.get(e.requestId) || '';
    const kind = path.extname(new URL(u || 'http://x/').pathname.replace(/\.[0-9a-f]{8,}(?=\.)/, '')) || '(page)';
    byKind[kind] = (byKind[kind] || 0) + e.encodedDataLength;
  });
  if (network) await page.emulateNetworkConditions(network);
  const start = Date.now();
  await page.goto(url, {waitUntil: 'domcontentloaded', timeout: 300000});
  for (;;) {
    const shown = await page.evaluate(() => {
      const screen = document.getElementById('screen') || document.getElementById('canvas');
      const c = document.getElementById('canvas');
      if (!c || screen.hidden) return false;
      const p = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      for (let i = 0; i < p.length; i += 4 * 97) if (p[i] + p[i + 1] + p[i + 2] > 30) return true;
      return false;
    }).catch(() => false);
    if (shown) break;
    if (Date.now() - start > 300000) throw new Error('no first picture within 5 minutes');
    await h.Sleep(25);
  }
  const ms = Date.now() - start;
  const atFirstPicture = bytes;
  // What the page still fetches in the background counts to the visit's bytes: the
  // visit ends once every pack is in and the service worker keeps them.
  await h.WaitUntil(600, 'every pack', () => page.evaluate(async () =>
    !!window.quarvelAllData && !!(await navigator.serviceWorker.ready).active).catch(() => false));
  const all = Date.now() - start;
  await page.close();
  return {ms, all, bytes, atFirstPicture, byKind};
}

(async () => {
  const {server, url} = await h.Serve(site, 0);
  try {
    console.log('| network | first visit: first picture | bytes by then | every pack in | bytes in all | return visit: first picture | bytes |');
    console.log('|---|---|---|---|---|---|---|');
    for (const [name, network] of kNetworks) {
      for (let r = 0; r < runs; r++) {
        const {browser, cleanup} = await h.Launch();
        try {
          const first = await Visit(browser, url, network);
          const again = await Visit(browser, url, network);
          console.log(`| ${name} | ${(first.ms / 1000).toFixed(2)} s | ${first.atFirstPicture} | ${(first.all / 1000).toFixed(1)} s | ` +
            `${first.bytes} | ${(again.ms / 1000).toFixed(2)} s | ${again.bytes} |`);
          if (r === 0) console.error(`${name} first visit by kind: ${JSON.stringify(first.byKind)}`);
        } finally {
          await cleanup();
        }
      }
    }
  } finally {
    server.close();
  }
})().catch((err) => {
  console.error(err);
  process.exit(1);
});
