// The page benchmark's peer: Debian's chromium, headless, driven over its DevTools pipe
// by puppeteer-core (which downloads no browser). It opens the page in a view of
// 1280×900, as korvane-cli page does, and scrolls a screen at a time, each step as soon as
// the pictures the step showed have loaded, until the page ends.
//   node scroll.js URL        (prints the pictures loaded)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

(async () => {
    const url = process.argv[2];
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-chromium-'));
    const browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
        headless: false,   // the flag is ours, below, with the rest
        pipe: true,
        ignoreDefaultArgs: true,
        defaultViewport: { width: 1280, height: 900 },
        args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync',
               `--user-data-dir=${profile}`, '--remote-debugging-pipe', 'about:blank'],
    });
    try {
        const page = await browser.newPage();
        await page.goto(url, { waitUntil: 'load' });
        for (;;) {
            // Every picture in view shows what its lazy address names, loaded.
            await page.waitForFunction(() => [...document.images].every(img => {
                const box = img.getBoundingClientRect();
                if (box.bottom <= 0 || box.top >= innerHeight) return true;
                return img.complete && (!img.dataset.src || img.src === img.dataset.src);
            }), { polling: 'raf', timeout: 30000 });
            const moved = await page.evaluate(() => {
                const before = scrollY;
                scrollBy(0, innerHeight);
                return scrollY !== before;
            });
            if (!moved) break;
        }
        const loaded = await page.evaluate(() => [...document.images].filter(i => i.complete && i.naturalWidth > 1).length);
        console.log(`${loaded} pictures loaded`);
    } finally {
        await browser.close();
        fs.rmSync(profile, { recursive: true, force: true });
    }
})();
