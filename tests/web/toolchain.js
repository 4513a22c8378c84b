// Checks the toolchain: a small SDL 1.2 program built with Asyncify draws and
// sleeps in headless Chromium, and reaches the end of main.
'use strict';
const assert = require('assert');
const path = require('path');
const {Serve, Launch, Open, ConsoleErrors} = require('./harness');

(async () => {
  const root = process.argv[2];
  const {server, url} = await Serve(root, 0);
  const {browser, cleanup} = await Launch();
  try {
    const {page, log} = await Open(browser, url);
    await page.waitForFunction(() => window.toolchainDone !== undefined, {timeout: 60000});
    const result = await page.evaluate(() => window.toolchainDone);
    assert.deepStrictEqual(ConsoleErrors(log), []);
    assert.strictEqual(result.exit, 0, 'exit status');
    // Ten frames of 16 ms each: the program really slept between them.
    assert.ok(result.ticks >= 160, `SDL_GetTicks after the frames: ${result.ticks}`);
    // The last frame filled the canvas with green 225.
    assert.deepStrictEqual(result.pixel, [0, 225, 0, 255]);
    console.log('toolchain ok', JSON.stringify(result));
  } finally {
    await cleanup();
    server.close();
  }
})().catch((err) => {
  console.error(err);
  process.exit(1);
});
