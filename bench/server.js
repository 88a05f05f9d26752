// The benchmarks' marketplace: product pages and description texts on one host
// (127.0.0.1), their pictures on another (127.0.0.2), as marketplaces serve them. Node's
// http or http2 module, so both sides get what a real server gives: connections kept
// alive, TCP_NODELAY, every request answered after a set latency, many at once.
//   node server.js --jpeg FILE [--http2 --key key.pem --cert cert.pem] [--latency MS] [--fresh]
//                  [--products N]
// A product has 30 pictures: 27 of 100 KiB and 3 of 20 KiB; there are N products (20).
// Pages:
//   /item/P.html     the Suning form: its 30 pictures in one list (/p/P/I_800x800.jpg)
//   /taobao/P.html   the Taobao form: 10 main pictures (3 small ones the size test passes
//                    over), 10 colour pictures, and a description text /desc/P.js with 10
//   /script/P.html   the same product as today's pages write it: an empty app whose script
//                    asks /api/P.json for it, then builds its JSON-LD (a ProductGroup: the
//                    main pictures, a variant a colour picture) and its pictures, the
//                    description's below the fold
//   /lazy.html       a page of 200 lazy pictures of 100 KiB (/l/I.jpg), four a row, each
//                    put in its place by a script when it comes into view, as shops do
// Pictures say that any page may time and read them (Timing-Allow-Origin,
// Access-Control-Allow-Origin), as marketplaces' CDNs do.
// Every picture is FILE's header (a real JPEG's, up to its scan) with noise of its own
// after it, so a reader of its pixel size reads what it would of a real one. Pictures
// carry an ETag (If-None-Match answered 304); --fresh adds Cache-Control max-age.
// Prints {"pages": ORIGIN, "pictures": ORIGIN, "epoch": MS} first, then a JSON line an
// event: {"tls": connection, "resumed": bool, "at"} for each TLS handshake, and for each
// request {"host", "connection", "path", "status", "start", "end"} (milliseconds after
// the epoch, itself milliseconds since 1970). Ends when its standard input closes.
'use strict';
const fs = require('fs');
const http = require('http');
const http2 = require('http2');

const args = {};
for (let i = 2; i < process.argv.length; ++i) {
    const name = process.argv[i].replace(/^--/, '');
    if (i + 1 < process.argv.length && !process.argv[i + 1].startsWith('--')) args[name] = process.argv[++i];
    else args[name] = true;
}
const latency = Number(args.latency || 0);
const fresh = Boolean(args.fresh);
const useHttp2 = Boolean(args.http2);
const kProducts = Number(args.products || 20);
const kLazyPictures = 200;
const kBig = 100 * 1024;
const kSmall = 20 * 1024;

// The JPEG's header: everything up to the end of its start-of-scan segment.
const jpeg = fs.readFileSync(args.jpeg);
const header = (() => {
    for (let i = 2; i + 3 < jpeg.length;) {
        const length = jpeg.readUInt16BE(i + 2);
        if (jpeg[i + 1] === 0xda) return jpeg.subarray(0, i + 2 + length);
        i += 2 + length;
    }
    throw new Error('no scan in ' + args.jpeg);
})();

// A picture's bytes: the header, noise that depends on its path alone, the end marker.
const pictures = new Map();
function pictureBytes(path, size) {
    if (!pictures.has(path)) {
        const bytes = Buffer.alloc(size);
        header.copy(bytes);
        let seed = 0;
        for (const c of path) seed = (seed * 31 + c.charCodeAt(0)) >>> 0;
        for (let i = header.length; i < size - 2; ++i) {
            seed = (seed * 1664525 + 1013904223) >>> 0;
            bytes[i] = (seed >>> 24) === 0xff ? 0xfe : seed >>> 24;   // no marker inside the scan
        }
        bytes[size - 2] = 0xff;
        bytes[size - 1] = 0xd9;
        pictures.set(path, bytes);
    }
    return pictures.get(path);
}

let origins = {};
const log = event => process.stdout.write(JSON.stringify(event) + '\n');

function suningPage(p) {
    let html = `<html><head><meta charset="utf-8"><title>商品 ${p}</title></head><body><div class="imgzoom-thumb-main"><ul>`;
    for (let i = 0; i < 30; ++i) html += `<li><img src2="${origins.pictures}/p/${p}/${i}_800x800.jpg"></li>`;
    return html + '</ul></div></body></html>';
}

function taobaoPage(p) {
    const host = origins.pictures.replace(/^https?:/, '');
    let html = `<html><head><meta charset="utf-8"><title>宝贝 ${p}</title></head><body>`
        + '<ul id="J_UlThumb" class="tb-thumb tb-clearfix">';
    for (let i = 0; i < 10; ++i) html += `<li><img src="${host}/t/${p}/m${i}.jpg_50x50.jpg"></li>`;
    html += `</ul><script>var g_config={descUrl:'${origins.pages.replace(/^https?:/, '')}/dsc/${p}.js'};</script>`
        + '<dl class="J_Prop tb-prop tb-clear  J_Prop_Color"><dd>';
    for (let i = 0; i < 10; ++i) html += `<a style="background:url(${host}/t/${p}/c${i}.jpg)"></a>`;
    return html + '</dd></dl></body></html>';
}

function scriptPage(p) {
    return `<html><head><meta charset="utf-8"><title>loading</title></head><body style="margin:0"><div id="app"></div>
<script>
fetch('/api/${p}.json').then(function (r) { return r.json(); }).then(function (item) {
  var ld = document.createElement('script');
  ld.type = 'application/ld+json';
  ld.text = JSON.stringify({'@context': 'https://schema.org', '@type': 'ProductGroup', name: item.name, image: item.main,
                            hasVariant: item.colours.map(function (c) { return {'@type': 'Product', image: c}; })});
  document.head.appendChild(ld);
  var app = document.getElementById('app');
  var add = function (src) { var i = document.createElement('img'); i.src = src; app.appendChild(i); };
  item.main.concat(item.colours).forEach(add);
  var fold = document.createElement('div');
  fold.style.height = '3000px';
  app.appendChild(fold);
  item.details.forEach(add);
});
</script></body></html>`;
}

function productJson(p) {
    const list = kind => Array.from({ length: 10 }, (_, i) => `${origins.pictures}/t/${p}/${kind}${i}.jpg`);
    return JSON.stringify({ name: `宝贝 ${p}`, main: list('m'), colours: list('c'), details: list('d') });
}

function lazyPage() {
    let html = '<!DOCTYPE html><html><head><meta charset="utf-8"><title>店铺</title><style>'
        + 'body{margin:0}.grid{display:flex;flex-wrap:wrap}.grid img{width:25%;height:300px;object-fit:cover}'
        + '</style></head><body><div class="grid">';
    const blank = 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7';
    for (let i = 0; i < kLazyPictures; ++i) html += `<img src="${blank}" data-src="${origins.pictures}/l/${i}.jpg">`;
    return html + `</div><script>
const seen = new IntersectionObserver(entries => {
    for (const e of entries) if (e.isIntersecting) { e.target.src = e.target.dataset.src; seen.unobserve(e.target); }
});
for (const img of document.querySelectorAll('img[data-src]')) seen.observe(img);
</script></body></html>`;
}

function description(p) {
    let text = "var desc='<p>";
    for (let i = 0; i < 10; ++i) text += `<img src="${origins.pictures}/t/${p}/d${i}.jpg">`;
    return text + "</p>';";
}

// What a path answers: [status, headers, body].
function answer(which, path, request) {
    let m;
    if (which === 'pages' && (m = path.match(/^\/item\/(\d+)\.html$/)) && m[1] < kProducts)
        return [200, { 'content-type': 'text/html; charset=utf-8' }, Buffer.from(suningPage(m[1]))];
    if (which === 'pages' && (m = path.match(/^\/taobao\/(\d+)\.html$/)) && m[1] < kProducts)
        return [200, { 'content-type': 'text/html; charset=utf-8' }, Buffer.from(taobaoPage(m[1]))];
    if (which === 'pages' && (m = path.match(/^\/script\/(\d+)\.html$/)) && m[1] < kProducts)
        return [200, { 'content-type': 'text/html; charset=utf-8' }, Buffer.from(scriptPage(m[1]))];
    if (which === 'pages' && (m = path.match(/^\/api\/(\d+)\.json$/)) && m[1] < kProducts)
        return [200, { 'content-type': 'application/json' }, Buffer.from(productJson(m[1]))];
    if (which === 'pages' && (m = path.match(/^\/dsc\/(\d+)\.js$/)) && m[1] < kProducts)
        return [200, { 'content-type': 'text/javascript; charset=utf-8' }, Buffer.from(description(m[1]))];
    if (which === 'pages' && path === '/lazy.html')
        return [200, { 'content-type': 'text/html; charset=utf-8' }, Buffer.from(lazyPage())];
    let size = 0;
    if (which === 'pictures' && (m = path.match(/^\/l\/(\d+)\.jpg$/)) && m[1] < kLazyPictures) size = kBig;
    if (which === 'pictures' && (m = path.match(/^\/p\/\d+\/(\d+)_800x800\.jpg$/))) size = m[1] >= 27 ? kSmall : kBig;
    if (which === 'pictures' && (m = path.match(/^\/t\/\d+\/([mcd])(\d+)\.jpg$/)))
        size = m[1] === 'm' && m[2] >= 7 ? kSmall : kBig;
    if (!size) return [404, { 'content-type': 'text/plain' }, Buffer.from('not found')];
    const etag = `"${path}"`;
    const headers = { 'content-type': 'image/jpeg', etag, 'timing-allow-origin': '*', 'access-control-allow-origin': '*' };
    if (fresh) headers['cache-control'] = 'max-age=86400';
    if (request.headers['if-none-match'] === etag) return [304, headers, null];
    return [200, headers, pictureBytes(path, size)];
}

const kId = Symbol('connection');
let connections = 0;
function idOf(socket) {
    if (!socket[kId]) socket[kId] = ++connections;
    return socket[kId];
}
const epoch = Date.now();
const now = () => Date.now() - epoch;

function handler(which) {
    return (req, res) => {
        const socket = req.httpVersionMajor === 2 ? req.stream.session.socket : req.socket;
        const start = now();
        const path = req.url.split('?')[0];
        const reply = () => {
            const [status, headers, body] = answer(which, path, req);
            if (body) headers['content-length'] = body.length;
            res.writeHead(status, headers);
            res.end(body || undefined);
            log({ host: which, connection: idOf(socket), path, status, start, end: now() });
        };
        if (latency > 0) setTimeout(reply, latency);
        else reply();
    };
}

function serve(which, address) {
    let server;
    if (useHttp2) {
        server = http2.createSecureServer({ key: fs.readFileSync(args.key), cert: fs.readFileSync(args.cert), allowHTTP1: true },
                                          handler(which));
        server.on('secureConnection', socket => log({ tls: idOf(socket), host: which, resumed: socket.isSessionReused(), at: now() }));
    } else {
        server = http.createServer({ keepAliveTimeout: 60000 }, handler(which));
    }
    server.on('connection', socket => socket.setNoDelay(true));
    return new Promise(resolve => server.listen(0, address, () => resolve(server)));
}

(async () => {
    const scheme = useHttp2 ? 'https' : 'http';
    const pages = await serve('pages', '127.0.0.1');
    const picturesServer = await serve('pictures', '127.0.0.2');
    origins = {
        pages: `${scheme}://127.0.0.1:${pages.address().port}`,
        pictures: `${scheme}://127.0.0.2:${picturesServer.address().port}`,
    };
    log({ ...origins, epoch });
})();
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
