// Serves the web build's folder over HTTP on localhost: `node web/serve.js <folder> [port]`.
// The tests start it on a free port (port 0) from their own code.
'use strict';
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
  '.bmp': 'image/bmp',
  '.png': 'image/png',
};

// Types sent gzip-compressed to a browser that takes it; the data package comes
// compressed already.
const kCompressible = new Set(['.html', '.js', '.css', '.wasm', '.metadata', '.bmp']);

// Answers GET requests for the files under root; anything else is refused.
function Serve(root, port, host) {
  const base = path.resolve(root);
  const gzipped = new Map();  // file -> {mtime, body}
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
      fs.readFile(file, (err, body) => {
        if (err) {
          res.writeHead(404).end();
          return;
        }
        const headers = {
          'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
          'Cache-Control': 'no-cache',
          'Vary': 'Accept-Encoding',
        };
        if (kCompressible.has(path.extname(file)) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
          let cached = gzipped.get(file);
          if (!cached || cached.mtime !== stat.mtimeMs) {
            cached = {mtime: stat.mtimeMs, body: zlib.gzipSync(body, {level: 9})};
            gzipped.set(file, cached);
          }
          body = cached.body;
          headers['Content-Encoding'] = 'gzip';
        }
        headers['Content-Length'] = body.length;
        res.writeHead(200, headers);
        res.end(req.method === 'HEAD' ? undefined : body);
      });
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
