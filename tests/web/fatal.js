// A data package whose fonts did not arrive ends the game with its fatal-error text
// shown in the page in place of the game; so does a data file that fails to load.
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
      what: 'fonts missing from the package',
      // The package's list of files without the font pictures 250..260.
      intercept: async (req) => {
        if (!req.url().endsWith('/quarvel-data.js.metadata')) return req.continue();
        const file = path.join(args.site, 'quarvel-data.js.metadata');
        const metadata = JSON.parse(require('fs').readFileSync(file, 'utf8'));
        const before = metadata.files.length;
        metadata.files = metadata.files.filter((f) => !/\/PICT_(25\d|260)\./.test(f.filename));
        assert.ok(metadata.files.length < before, 'the package lists no fonts to take out');
        req.respond({status: 200, contentType: 'application/json', body: JSON.stringify(metadata)});
      },
      expect: [kSorry, 'LoadFont: files are missing or corrupt'],
    },
    {
      what: 'the data file not found',
      intercept: (req) => {
        if (req.url().endsWith('/quarvel.data.zst')) req.respond({status: 404, body: ''});
        else req.continue();
      },
      expect: ['could not start'],
    },
  ];
  for (const c of cases) {
    const {page} = await h.Open(browser, url, {intercept: c.intercept});
    const shown = await FatalText(page);
    for (const part of c.expect) assert.ok(shown.text.includes(part), `${c.what}: the page says "${shown.text}"`);
    assert.ok(shown.canvasHidden && shown.loadingHidden, `${c.what}: the message does not stand in place of the game`);
    if (args.out && c === cases[0]) await page.screenshot({path: path.join(args.out, 'web-fatal.png')});
    await page.close();
  }
  console.log('fatal: the game\'s error text in the page for a missing font and a missing data file');
});
