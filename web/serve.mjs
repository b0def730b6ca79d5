// Serves a folder on 127.0.0.1 as a web server would send it: the right types,
// gzip when the browser accepts it, and "no-cache" so that every load asks the
// server (the service worker keeps the game for offline starts).
// Usage: node serve.mjs [--isolated] DIR [PORT]   (port 0: any free port).
// Prints the address. --isolated adds the headers of a cross-origin isolated
// page, whose clock reads to microseconds (the benchmark's frame times); the
// game needs no such headers.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.png': 'image/png',
};
const PACKED = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest', '.json']);

const args = process.argv.slice(2);
const isolated = args[0] === '--isolated';
if (isolated) args.shift();
const [dir, portText = '8080'] = args;
if (!dir || !fs.existsSync(path.join(dir, 'index.html'))) {
  console.error(`serve.mjs: ${dir || '(no folder)'}: no index.html to serve`);
  process.exit(2);
}
const root = path.resolve(dir);
const gzipped = new Map(); // file -> { mtimeMs, body }

function gzipOf(file, stat) {
  const hit = gzipped.get(file);
  if (hit && hit.mtimeMs === stat.mtimeMs) return hit.body;
  const body = zlib.gzipSync(fs.readFileSync(file), { level: 9 });
  gzipped.set(file, { mtimeMs: stat.mtimeMs, body });
  return body;
}

const server = http.createServer((req, res) => {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405).end();
    return;
  }
  let name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(root, path.normalize(name));
  let stat;
  try {
    stat = file.startsWith(root + path.sep) ? fs.statSync(file) : null;
  } catch {
    stat = null;
  }
  if (!stat || !stat.isFile()) {
    res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    return;
  }
  const ext = path.extname(file);
  const headers = { 'Content-Type': TYPES[ext] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
  if (isolated) {
    headers['Cross-Origin-Opener-Policy'] = 'same-origin';
    headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
  }
  let body;
  if (PACKED.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
    body = gzipOf(file, stat);
    headers['Content-Encoding'] = 'gzip';
    headers['Vary'] = 'Accept-Encoding';
  } else {
    body = fs.readFileSync(file);
  }
  headers['Content-Length'] = body.length;
  res.writeHead(200, headers);
  res.end(req.method === 'HEAD' ? undefined : body);
});

server.listen(Number(portText), '127.0.0.1', () => {
  console.log(`tapclimb: serving ${root} at http://127.0.0.1:${server.address().port}/`);
});
