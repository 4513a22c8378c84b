// Serves a folder of the web build on a free local port and drives it in the
// system's headless Chromium through puppeteer-core.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.metadata': 'application/json',
  '.bmp': 'image/bmp',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
};

// Answers GET requests for files under root; anything outside root is a 404.
function Serve(root) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    let rel = decodeURIComponent(url.pathname);
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, '.' + rel);
    if (!file.startsWith(path.resolve(root) + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      res.end(body);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({server, url: `http://127.0.0.1:${server.address().port}/`});
    });
  });
}

// Starts headless Chromium with a profile of its own, so that nothing carries
// over between runs except what a test keeps on purpose (profileDir).
async function Launch(profileDir) {
  const userDataDir = profileDir || fs.mkdtempSync(path.join(os.tmpdir(), 'quarvel-chromium-'));
  const args = [
    '--headless=new',
    '--disable-gpu',
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-extensions',
    '--autoplay-policy=no-user-gesture-required',
    '--window-size=1400,1100',
    `--user-data-dir=${userDataDir}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.QUARVEL_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    defaultViewport: {width: 1400, height: 1100},
    protocolTimeout: 120000,
  });
  const cleanup = async () => {
    await browser.close();
    if (!profileDir) fs.rmSync(userDataDir, {recursive: true, force: true});
  };
  return {browser, userDataDir, cleanup};
}

// Opens url in a new tab and records every console message and page error.
async function Open(browser, url, options = {}) {
  const page = await browser.newPage();
  const log = [];
  page.on('console', (msg) => log.push({type: msg.type(), text: msg.text()}));
  page.on('pageerror', (err) => log.push({type: 'pageerror', text: String(err)}));
  page.on('requestfailed', (req) => log.push({type: 'requestfailed', text: req.url()}));
  if (options.intercept) {
    await page.setRequestInterception(true);
    page.on('request', (req) => options.intercept(req));
  }
  await page.goto(url, {waitUntil: 'load'});
  return {page, log};
}

function Errors(log) {
  return log.filter((m) => m.type === 'error' || m.type === 'pageerror' || m.type === 'requestfailed');
}

module.exports = {Serve, Launch, Open, Errors};
