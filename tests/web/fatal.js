// Data packs whose fonts did not arrive end the game with its fatal-error text
// shown in the page in place of the game; so does a first pack that fails to load.
'use strict';
const assert = require('assert');
const path = require('path');
const h = require('./harness');
const {Run} = require('./lib');

const kSorry = 'Sorry, a critical error has occurred. Please report the following error message:';

async function FatalText(page) {
  await h.WaitUntil(60, 'fatal-error message in the page', () =>
    page.evaluate(() => !document.getElementById('fatal').hidden));
  return page.evaluate(() => ({
    text: document.getElementById('fatal-text').textContent,
    canvasHidden: document.getElementById('screen').hidden,
    loadingHidden: document.getElementById('loading').hidden,
  }));
}

Run(async ({browser, url, args}) => {
  const cases = [
    {
      what: 'fonts missing from the packs',
      // The page's table of the packs without the font pictures 250..260.
      intercept: async (req) => {
        if (new URL(req.url()).pathname !== '/') return req.continue();
        const html = require('fs').readFileSync(path.join(args.site, 'index.html'), 'utf8');
        let before = 0, after = 0;
        const edited = html.replace(/window\.quarvelSite = (.*);<\/script>/, (all, json) => {
          const table = JSON.parse(json);
          for (const pack of table.packs) {
            before += pack.files.length;
            pack.files = pack.files.filter((f) => !/^PICT_(25\d|260)\./.test(f[0]));
            after += pack.files.length;
          }
          return `window.quarvelSite = ${JSON.stringify(table)};</script>`;
        });
        assert.ok(after < before, 'the packs list no fonts to take out');
        req.respond({status: 200, contentType: 'text/html', body: edited});
      },
      expect: [kSorry, 'LoadFont: files are missing or corrupt'],
    },
    {
      what: 'the first data pack not found',
      intercept: (req) => {
        if (/\/title\.data\.[0-9a-f]+\.zst$/.test(req.url())) req.respond({status: 404, body: ''});
        else req.continue();
      },
      expect: ['could not start'],
    },
  ];
  // The missing pack first, before the browser's cache holds one.
  for (const c of cases.reverse()) {
    const {page} = await h.Open(browser, url, {intercept: c.intercept});
    const shown = await FatalText(page).catch((err) => { throw new Error(`${c.what}: ${err.message}`); });
    for (const part of c.expect) assert.ok(shown.text.includes(part), `${c.what}: the page says "${shown.text}"`);
    assert.ok(shown.canvasHidden && shown.loadingHidden, `${c.what}: the message does not stand in place of the game`);
    if (args.out && c === cases[1]) await page.screenshot({path: path.join(args.out, 'web-fatal.png')});
    await page.close();
  }
  console.log('fatal: the game\'s error text in the page for a missing font and a missing data file');
});
