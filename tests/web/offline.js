// The page once seen plays again without the network: after a first visit has brought
// every pack, the service worker keeps the game, a second visit costs next to nothing
// over the wire, and a reload with the network gone starts the game and shows its
// title picture. The server answers with long cache lifetimes for the files named by
// their content and validators for the rest; the page names a manifest with icons.
'use strict';
const assert = require('assert');
const http = require('http');
const path = require('path');
const h = require('./harness');
const {WaitStarted, Run} = require('./lib');

function Get(url, headers) {
  return new Promise((resolve, reject) => {
    http.get(url, {headers: headers || {}}, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(parts)}));
    }).on('error', reject);
  });
}

async function WaitTitle(page, data) {
  const title = await h.LoadPicture(page, path.join(data, 'PICT_300.png'));
  await h.WaitLike(page, title, [0, 0, 640, 480], 15, 30, 'the title picture');
}

Run(async ({browser, url, args}) => {
  // What the server sends, in bytes of bodies, counted as it goes.
  const {server: counted, url: countedUrl} = await h.Serve(args.site, 0);
  let sent = 0;
  counted.on('request', (req, res) => {
    const writeHead = res.writeHead;
    res.writeHead = function (status, headers) {
      if (req.method === 'GET' && headers && headers['Content-Length']) sent += Number(headers['Content-Length']);
      return writeHead.apply(this, arguments);
    };
  });
  try {
    // The server's headers: a year for a hashed name, "no-cache" and a validator for
    // the page, and 304 for a page asked for again with its ETag.
    const index = await Get(countedUrl, {'accept-encoding': 'br'});
    assert.strictEqual(index.status, 200);
    assert.strictEqual(index.headers['cache-control'], 'no-cache');
    assert.ok(index.headers.etag && index.headers['last-modified'], 'the page has no validators');
    assert.strictEqual(index.headers['content-encoding'], 'br', 'the page was not sent with brotli');
    const again = await Get(countedUrl, {'accept-encoding': 'br', 'if-none-match': index.headers.etag});
    assert.strictEqual(again.status, 304, 'the page asked for with its ETag was sent again');
    const wasm = /"quarvel\.wasm":"([^"]+)"/.exec(require('zlib').brotliDecompressSync(index.body).toString())[1];
    const program = await Get(countedUrl + wasm, {'accept-encoding': 'gzip, deflate, br'});
    assert.match(program.headers['cache-control'], /max-age=31536000.*immutable/, 'the program is not kept for long');
    assert.strictEqual(program.headers['content-encoding'], 'br');
    assert.strictEqual(program.headers['content-type'], 'application/wasm');
    sent = 0;

    const {page, log} = await h.Open(browser, countedUrl);
    await WaitStarted(page);
    await WaitTitle(page, args.data);
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const m = await (await fetch(link.href)).json();
      const sizes = [];
      for (const icon of m.icons) {
        const bitmap = await createImageBitmap(await (await fetch(icon.src)).blob());
        sizes.push([icon.sizes, `${bitmap.width}x${bitmap.height}`]);
      }
      return {name: m.name, display: m.display, start: m.start_url, sizes};
    });
    assert.strictEqual(manifest.name, 'Quarvel');
    assert.ok(manifest.sizes.length > 0 && manifest.sizes.every(([said, is]) => said === is), `manifest icons ${JSON.stringify(manifest.sizes)}`);
    assert.ok(manifest.sizes.some(([said]) => parseInt(said, 10) >= 192), 'no icon large enough to install the page with');
    await h.WaitUntil(120, 'every pack and the service worker', () => page.evaluate(async () =>
      !!window.quarvelAllData && !!navigator.serviceWorker && !!(await navigator.serviceWorker.getRegistration()) &&
      !!(await navigator.serviceWorker.ready).active));
    const first = sent;
    assert.deepStrictEqual(h.ConsoleErrors(log), [], 'errors in the browser console on the first visit');
    await page.close();

    // A second visit in a new tab: the game from the keep, next to nothing sent.
    sent = 0;
    const second = await h.Open(browser, countedUrl);
    await WaitStarted(second.page);
    await WaitTitle(second.page, args.data);
    await h.Sleep(1000);
    const secondBytes = sent;
    assert.ok(secondBytes < 20000, `the second visit fetched ${secondBytes} bytes again (the first ${first})`);

    // The network gone: a reload starts the game all the same.
    await second.page.setOfflineMode(true);
    await second.page.reload({waitUntil: 'load'});
    await WaitStarted(second.page);
    await WaitTitle(second.page, args.data);
    if (args.out) await second.page.screenshot({path: path.join(args.out, 'web-offline.png')});
    assert.deepStrictEqual(h.ConsoleErrors(second.log), [], 'errors in the browser console on the later visits');
    console.log(`offline: first visit ${first} bytes, second ${secondBytes} bytes; the reload offline starts the game`);
  } finally {
    counted.close();
  }
});
