// A loopback HTTPS server speaking HTTP/2 (and HTTP/1.1 to clients that ask for it),
// on node's built-in http2 module: no npm package needed.
//   node server.js --root DIR --key key.pem --cert cert.pem [--latency MS] [--max-streams N]
//                  [--close-after N]
// Serves the files under DIR, each answered after MS milliseconds; in .html and .txt files
// "{origin}" stands for the server's own https://127.0.0.1:PORT. Prints {"port": N} as
// its first line, then one JSON line an event: "tls" for each finished TLS handshake
// (with "resumed"), "session" for each HTTP/2 connection and "request" for each request
// (its connection, path, HTTP version and how many requests that connection had open at
// once). A file whose name starts with "reset-once" has its first request reset
// (RST_STREAM), as a busy HTTP/2 server may do. With --close-after, a connection is closed
// once it has answered N requests, as servers that recycle connections do. Ends when its
// standard input closes.
'use strict';
const fs = require('fs');
const http2 = require('http2');
const path = require('path');

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2)
    args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];

const root = path.resolve(args.root || '.');
const latency = Number(args.latency || 0);
const closeAfter = Number(args['close-after'] || 0);
const types = {
    '.html': 'text/html; charset=utf-8', '.txt': 'text/plain; charset=utf-8', '.jpg': 'image/jpeg',
    '.png': 'image/png', '.gif': 'image/gif', '.webp': 'image/webp',
};
const settings = {};
if (args['max-streams']) settings.maxConcurrentStreams = Number(args['max-streams']);

const log = event => process.stdout.write(JSON.stringify(event) + '\n');
const kId = Symbol('connection');
const kOpen = Symbol('open');
const kAnswered = Symbol('answered');
let connections = 0;
let origin = '';
const resets = new Set();   // the paths already reset once
const cache = new Map();   // the same bytes for every request: disk time stays out of the figures

function body(file) {
    if (!cache.has(file)) {
        let bytes = null;
        try {
            bytes = fs.readFileSync(file);
            if (/\.(html|txt)$/.test(file)) bytes = Buffer.from(bytes.toString('utf8').split('{origin}').join(origin));
        } catch (e) {}
        cache.set(file, bytes);
    }
    return cache.get(file);
}

const server = http2.createSecureServer({
    key: fs.readFileSync(args.key),
    cert: fs.readFileSync(args.cert),
    allowHTTP1: true,
    settings,
});
// A connection's number and its count of open requests, kept on its TLS socket (an
// HTTP/2 session reaches it through session.socket).
function idOf(socket) {
    if (!socket[kId]) {
        socket[kId] = ++connections;
        socket[kOpen] = { now: 0 };
    }
    return socket[kId];
}
server.on('connection', socket => socket.setNoDelay(true));   // as real servers: no delayed small answers
server.on('secureConnection', socket => log({ event: 'tls', connection: idOf(socket), resumed: socket.isSessionReused() }));
server.on('session', session => log({ event: 'session', connection: idOf(session.socket) }));
server.on('request', (req, res) => {
    const socket = req.httpVersionMajor === 2 ? req.stream.session.socket : req.socket;
    const connection = idOf(socket);
    const open = socket[kOpen];
    open.now += 1;
    const url = decodeURIComponent(req.url.split('?')[0]);
    log({ event: 'request', connection, path: url, version: req.httpVersion, open: open.now });
    const answer = () => {
        open.now -= 1;
        if (req.httpVersionMajor === 2 && path.basename(url).startsWith('reset-once') && !resets.has(url)) {
            resets.add(url);
            req.stream.close(http2.constants.NGHTTP2_INTERNAL_ERROR);
            return;
        }
        const file = path.join(root, path.normalize(url));
        const bytes = file.startsWith(root + path.sep) ? body(file) : null;
        if (!bytes) {
            res.writeHead(404, { 'content-type': 'text/plain' });
            res.end('not found');
            return;
        }
        res.writeHead(200, {
            'content-type': types[path.extname(file)] || 'application/octet-stream',
            'content-length': bytes.length,
        });
        res.end(bytes);
        socket[kAnswered] = (socket[kAnswered] || 0) + 1;
        if (closeAfter > 0 && socket[kAnswered] >= closeAfter) {
            if (req.httpVersionMajor === 2) req.stream.session.close();
            else res.on('finish', () => socket.end());
        }
    };
    if (latency > 0) setTimeout(answer, latency);
    else answer();
});
server.listen(0, '127.0.0.1', () => {
    origin = 'https://127.0.0.1:' + server.address().port;
    log({ port: server.address().port });
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
