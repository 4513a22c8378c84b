// Makes the page's site folder ready to serve: the data in packs, each file named by
// its content's hash, the page pointing at those names, the service worker's list
// and the web app manifest.
//   node web/site.js pack <Quarvel-Data folder> <packs folder> <zstd>
//   node web/site.js stamp <site folder> <packs folder> <web folder>
//
// The packs follow the order in which the game wants its files: "title" holds what
// the first picture needs (the title and the window's icons), "menu" what the
// opening pictures and the start menu need (effects, fonts, the boards' windows, the
// menu's song), "stage" the first game's portrait and song, "rest" the other
// stages, portraits, closing pages and songs. A pack is its files one after another,
// compressed with zstd's long range mode against the songs of the packs before it
// (the songs share their instruments), and an index of where each file lies.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const {spawnSync} = require('child_process');

const kPacks = ['title', 'menu', 'stage', 'rest'];

// The pack a file of the data folder goes in, or null for one the game never reads
// (the page shows the splash and the icons itself).
function PackOf(name) {
  if (name === 'Splash.bmp' || /^Icon_/.test(name) || name.endsWith('.stamp')) return null;
  if (/^PICT_(300|10000|10001)\./.test(name)) return 'title';
  if (/^PICT_(1313|666)\./.test(name)) return 'menu';  // the story and the credits
  if (/^PICT_(50|51)\d\d\./.test(name)) return /^PICT_5[01]00\./.test(name) ? 'stage' : 'rest';
  if (/^PICT_(1[1-9]|2[0-3])\d\d\./.test(name)) return 'rest';  // the stages after the first
  if (/^PICT_3(0[13-9]|10)\./.test(name)) return 'rest';           // the closing pages
  if (/^mod_/.test(name)) return name === 'mod_141' ? 'menu' : name === 'mod_128' ? 'stage' : 'rest';
  return 'menu';
}

function Hash(bytes) {
  return crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 16);
}

function Pack(data, out, zstd) {
  fs.mkdirSync(out, {recursive: true});
  const names = fs.readdirSync(data).filter((n) => fs.statSync(path.join(data, n)).isFile()).sort();
  const index = {};
  const songsBefore = [];
  for (const pack of kPacks) {
    const files = [];
    const parts = [];
    let at = 0;
    // The songs and the effects last: the pictures the screens need first come first.
    const mine = names.filter((n) => PackOf(n) === pack)
      .sort((a, b) => (a.startsWith('mod_') - b.startsWith('mod_')) || (a < b ? -1 : a > b ? 1 : 0));
    for (const name of mine) {
      const bytes = fs.readFileSync(path.join(data, name));
      files.push([name, at, at + bytes.length]);
      parts.push(bytes);
      at += bytes.length;
    }
    const raw = path.join(out, `${pack}.data`);
    fs.writeFileSync(raw, Buffer.concat(parts));
    // Packed against the songs of the packs before: most of their instruments are
    // there already.
    const args = ['-q', '-f', '-19', '--long=27', '-T4'];
    if (songsBefore.length > 0) {
      const prefix = path.join(out, `${pack}.prefix`);
      fs.writeFileSync(prefix, Buffer.concat(songsBefore.map((n) => fs.readFileSync(path.join(data, n)))));
      args.push(`--patch-from=${prefix}`);
    }
    const z = spawnSync(zstd, [...args, raw, '-o', `${raw}.zst`], {stdio: ['ignore', 'inherit', 'pipe']});
    if (z.status !== 0) throw new Error(`zstd failed on ${raw}: ${z.stderr}`);
    fs.rmSync(raw);
    fs.rmSync(path.join(out, `${pack}.prefix`), {force: true});
    index[pack] = {size: at, files, prefix: songsBefore.slice()};
    songsBefore.push(...mine.filter((n) => n.startsWith('mod_')));
  }
  fs.writeFileSync(path.join(out, 'packs.json'), JSON.stringify(index));
}

// Copies `file` into the site under its hashed name; returns that name.
function Stamp(site, file, name) {
  const bytes = fs.readFileSync(file);
  const ext = path.extname(name);
  const hashed = `${path.basename(name, ext)}.${Hash(bytes)}${ext}`;
  fs.writeFileSync(path.join(site, hashed), bytes);
  return hashed;
}

function StampSite(site, packs, web) {
  // Names stamped before are left behind by this build: they go first.
  for (const n of fs.readdirSync(site)) if (/\.[0-9a-f]{16}\.|\.(br|gz)$/.test(n)) fs.unlinkSync(path.join(site, n));
  const files = {};
  const sizes = {};
  for (const n of ['quarvel.js', 'quarvel.wasm', 'unpack.js', 'unpack.wasm', 'page.js', 'page.css', 'Splash.bmp',
    'Icon_32.png', 'Icon_64.png', 'Icon_128.png', 'Icon_256.png']) {
    files[n] = Stamp(site, path.join(site, n), n);
    sizes[n] = fs.statSync(path.join(site, n)).size;
  }
  const index = JSON.parse(fs.readFileSync(path.join(packs, 'packs.json'), 'utf8'));
  const packList = [];
  for (const pack of kPacks) {
    const url = Stamp(site, path.join(packs, `${pack}.data.zst`), `${pack}.data.zst`);
    packList.push({name: pack, url, size: index[pack].size, bytes: fs.statSync(path.join(site, url)).size,
      files: index[pack].files, prefix: index[pack].prefix});
  }
  const manifest = {
    name: 'Quarvel',
    short_name: 'Quarvel',
    description: 'A two-board falling-candy puzzle game',
    start_url: './',
    scope: './',
    display: 'fullscreen',
    orientation: 'any',
    background_color: '#1d1426',
    theme_color: '#1d1426',
    icons: [64, 128, 256].map((s) => ({src: files[`Icon_${s}.png`], sizes: `${s}x${s}`, type: 'image/png', purpose: 'any'})),
  };
  files['manifest.webmanifest'] = `manifest.${Hash(Buffer.from(JSON.stringify(manifest)))}.webmanifest`;
  fs.writeFileSync(path.join(site, files['manifest.webmanifest']), JSON.stringify(manifest, null, 1));

  const table = {files, sizes, packs: packList};
  let html = fs.readFileSync(path.join(web, 'index.html'), 'utf8');
  html = html.replace('href="page.css"', `href="${files['page.css']}"`)
    .replace('href="Icon_32.png"', `href="${files['Icon_32.png']}"`)
    .replace('<script src="page.js"></script>',
      `<script>window.quarvelSite = ${JSON.stringify(table)};</script>\n<script src="${files['page.js']}"></script>`)
    .replace('</head>', `<link rel="manifest" href="${files['manifest.webmanifest']}">\n</head>`);
  fs.writeFileSync(path.join(site, 'index.html'), html);

  // The service worker keeps every file of this build: its list names them all, and
  // its own name stays, so the browser finds the next build's worker.
  const keep = ['./', ...Object.values(files), ...packList.map((p) => p.url)];
  const version = Hash(Buffer.from(JSON.stringify(keep)));
  const worker = fs.readFileSync(path.join(web, 'sw.js'), 'utf8')
    .replace('const kVersion = \'\';', `const kVersion = '${version}';`)
    .replace('const kFiles = [];', `const kFiles = ${JSON.stringify(keep)};`);
  fs.writeFileSync(path.join(site, 'sw.js'), worker);
  Precompress(site);
}

// The files a browser takes compressed get their brotli and gzip forms beside them,
// made once here at the strongest settings, so that the server only picks one.
function Precompress(site) {
  const zlib = require('zlib');
  for (const n of fs.readdirSync(site)) {
    if (!/\.(js|wasm|css|html|webmanifest|bmp)$/.test(n) || !(/\.[0-9a-f]{16}\./.test(n) || n === 'index.html' || n === 'sw.js')) continue;
    const file = path.join(site, n);
    const bytes = fs.readFileSync(file);
    fs.writeFileSync(`${file}.br`, zlib.brotliCompressSync(bytes, {params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length}}));
    fs.writeFileSync(`${file}.gz`, zlib.gzipSync(bytes, {level: 9}));
  }
}

const [mode, a, b, c] = process.argv.slice(2);
if (mode === 'pack' && a && b && c) Pack(a, b, c);
else if (mode === 'stamp' && a && b && c) StampSite(a, b, c);
else {
  console.error('usage: node web/site.js pack <data> <packs> <zstd> | stamp <site> <packs> <web>');
  process.exit(2);
}
