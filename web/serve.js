// Serves the web build's folder over HTTP on localhost: `node web/serve.js <folder> [port]`.
// The tests start it on a free port (port 0) from their own code.
//
// Caching: a file named by its content's hash (name.<16 hex digits>.ext) never
// changes, so it is kept for a year without asking again ("immutable"); every other
// file (the page, its service worker) is asked for again each visit and answered
// "304 Not Modified" while it is the same. Both carry validators, a strong ETag of
// the bytes sent and Last-Modified. Compression: brotli, else gzip, for the types
// that shrink, from the forms the build made beside each file (name.br, name.gz),
// or made here once when there are none; the data packs come compressed already.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.zst': 'application/octet-stream',
  '.metadata': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.bmp': 'image/bmp',
  '.png': 'image/png',
};

const kCompressible = new Set(['.html', '.js', '.css', '.wasm', '.metadata', '.bmp', '.webmanifest']);
const kHashedName = /\.[0-9a-f]{16}\.[a-z]+$/;
const kForever = 'public, max-age=31536000, immutable';

// The encoding to send: brotli, gzip or none, as the request takes them.
function Encoding(req, ext) {
  if (!kCompressible.has(ext)) return null;
  const accept = req.headers['accept-encoding'] || '';
  if (/\bbr\b/.test(accept)) return 'br';
  if (/\bgzip\b/.test(accept)) return 'gzip';
  return null;
}

// Answers GET requests for the files under root; anything else is refused.
function Serve(root, port, host) {
  const base = path.resolve(root);
  const kept = new Map();  // file + encoding -> {mtime, body, etag}

  // The bytes of file as sent in `encoding`, with their ETag, kept while the file stays.
  function Body(file, stat, encoding) {
    const key = `${file}\n${encoding}`;
    const have = kept.get(key);
    if (have && have.mtime === stat.mtimeMs) return have;
    let body;
    if (encoding) {
      const ready = `${file}.${encoding === 'br' ? 'br' : 'gz'}`;
      let readyStat = null;
      try {
        readyStat = fs.statSync(ready);
      } catch (err) {
        // none made by the build
      }
      if (readyStat && readyStat.mtimeMs >= stat.mtimeMs) {
        body = fs.readFileSync(ready);
      } else {
        const raw = fs.readFileSync(file);
        body = encoding === 'br'
          ? zlib.brotliCompressSync(raw, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 9}})
          : zlib.gzipSync(raw, {level: 9});
      }
    } else {
      body = fs.readFileSync(file);
    }
    const etag = `"${crypto.createHash('sha256').update(body).digest('base64url').slice(0, 22)}${encoding ? '-' + encoding : ''}"`;
    const entry = {mtime: stat.mtimeMs, body, etag};
    kept.set(key, entry);
    return entry;
  }

  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405).end();
      return;
    }
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch (err) {
      res.writeHead(400).end();
      return;
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(base, '.' + rel);
    if (!file.startsWith(base + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (statErr, stat) => {
      if (statErr || !stat.isFile()) {
        res.writeHead(404).end();
        return;
      }
      const ext = path.extname(file);
      const encoding = Encoding(req, ext);
      let entry;
      try {
        entry = Body(file, stat, encoding);
      } catch (err) {
        res.writeHead(404).end();
        return;
      }
      const headers = {
        'Content-Type': kTypes[ext] || 'application/octet-stream',
        'Cache-Control': kHashedName.test(file) ? kForever : 'no-cache',
        'ETag': entry.etag,
        'Last-Modified': new Date(Math.floor(stat.mtimeMs / 1000) * 1000).toUTCString(),
        'Vary': 'Accept-Encoding',
      };
      if (path.basename(file) === 'sw.js') headers['Service-Worker-Allowed'] = '/';
      const match = req.headers['if-none-match'];
      const since = Date.parse(req.headers['if-modified-since'] || '');
      const same = match !== undefined
        ? match.split(',').some((tag) => tag.trim().replace(/^W\//, '') === entry.etag)
        : !Number.isNaN(since) && Math.floor(stat.mtimeMs / 1000) * 1000 <= since;
      if (same) {
        res.writeHead(304, headers).end();
        return;
      }
      if (encoding) headers['Content-Encoding'] = encoding;
      headers['Content-Length'] = entry.body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : entry.body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host || '127.0.0.1', () => {
      resolve({server, url: `http://localhost:${server.address().port}/`});
    });
  });
}

module.exports = {Serve};

if (require.main === module) {
  const root = process.argv[2];
  const port = Number(process.argv[3] || 8000);
  if (!root || !fs.existsSync(path.join(root, 'index.html'))) {
    console.error('usage: node web/serve.js <the web build\'s site folder> [port]');
    process.exit(2);
  }
  Serve(root, port).then(({url}) => {
    console.log(`Quarvel is served on ${url} (Ctrl+C stops it)`);
  }, (err) => {
    console.error(`Quarvel: cannot serve on port ${port}: ${err.message}`);
    process.exit(1);
  });
}
