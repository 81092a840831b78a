// Steps a running Chromium through album pages the way a person following links would: one tab,
// each page loaded after the last, nothing else.
//
//   node chromium_albums.js DEVTOOLS_WS_URL SETTLE_MS URL...
//
// Connects over the DevTools protocol (puppeteer-core, found through NODE_PATH), loads each URL in
// turn up to its load event (the page and all its pictures), checks that every picture arrived
// and decoded, and waits SETTLE_MS before the next, as the program being compared gets time to
// paint. Exit status 0 when every page and picture loaded, 1 after a message otherwise. Leaves the
// browser running: whoever started it ends it.
'use strict';

const puppeteer = require('puppeteer-core');

async function loadAll(endpoint, settleMs, urls) {
  const browser = await puppeteer.connect({browserWSEndpoint: endpoint, defaultViewport: null});
  try {
    const [page] = await browser.pages();
    for (const url of urls) {
      const response = await page.goto(url, {waitUntil: 'load', timeout: 60000});
      if (!response || !response.ok()) {
        throw new Error(`${url}: ${response ? 'HTTP ' + response.status() : 'no answer'}`);
      }
      const broken = await page.$$eval(
          'img', (images) => images.filter((i) => !i.complete || i.naturalWidth === 0).length);
      if (broken > 0) throw new Error(`${url}: ${broken} pictures did not load`);
      await new Promise((resolve) => setTimeout(resolve, settleMs));
    }
  } finally {
    await browser.disconnect();
  }
}

const [endpoint, settle, ...urls] = process.argv.slice(2);
if (!endpoint || !(Number(settle) >= 0) || urls.length === 0) {
  console.error('usage: node chromium_albums.js DEVTOOLS_WS_URL SETTLE_MS URL...');
  process.exit(2);
}
loadAll(endpoint, Number(settle), urls).catch((error) => {
  console.error(`chromium_albums.js: ${error.message}`);
  process.exit(1);
});
