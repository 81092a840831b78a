// When a Chromium started with a page's address finished loading it, then closes that Chromium
// the way its window's close would, so that its disk cache is whole for its next start.
//
//   node chromium_load_time.js DEVTOOLS_WS_URL URL
//
// Connects over the DevTools protocol (puppeteer-core, found through NODE_PATH) to a Chromium
// that was started with URL on its command line, waits for that page's load event (the page and
// all its pictures), checks that every picture arrived and decoded, and prints when the load
// event came and when the navigation to the page had started, in milliseconds since the epoch:
// the page's navigation timing, so the figures do not depend on when this script got to ask;
// then "late" when the load event came only after this script had connected (its work may have
// slowed the page), "after" otherwise. Then asks the browser to close and waits until it
// has. Exit status 0 when the page and every picture loaded, 1 after a message otherwise.
'use strict';

const puppeteer = require('puppeteer-core');

const kDeadlineMs = 60000;

async function loadTime(endpoint, url) {
  const browser = await puppeteer.connect({browserWSEndpoint: endpoint, defaultViewport: null});
  const deadline = Date.now() + kDeadlineMs;
  let page = null;
  while (!page) {
    page = (await browser.pages()).find((p) => p.url() === url) || null;
    if (!page) {
      if (Date.now() > deadline) throw new Error(`${url}: no tab shows it`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }
  let loaded = null;
  let late = false;  // the load event came after this script connected
  while (!loaded) {
    // The page may have loaded before this script connected, or be loading still.
    loaded = await page.evaluate(() => {
      const [navigation] = performance.getEntriesByType('navigation');
      if (!navigation || navigation.loadEventStart === 0) return null;
      const images = Array.from(document.images);
      return {
        at: performance.timeOrigin + navigation.loadEventStart,
        start: performance.timeOrigin,
        status: navigation.responseStatus,
        broken: images.filter((i) => !i.complete || i.naturalWidth === 0).length,
        pictures: images.length,
      };
    }).catch(() => null);  // a navigation under way replaces the context the call ran in
    if (!loaded) {
      late = true;
      if (Date.now() > deadline) throw new Error(`${url}: no load event`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }
  if (loaded.status && loaded.status !== 200) throw new Error(`${url}: HTTP ${loaded.status}`);
  if (loaded.pictures === 0 || loaded.broken > 0) {
    throw new Error(`${url}: ${loaded.broken} of ${loaded.pictures} pictures did not load`);
  }
  console.log(loaded.at.toFixed(3), loaded.start.toFixed(3), late ? 'late' : 'after');
  await browser.close();
}

const [endpoint, url] = process.argv.slice(2);
if (!endpoint || !url || process.argv.length !== 4) {
  console.error('usage: node chromium_load_time.js DEVTOOLS_WS_URL URL');
  process.exit(2);
}
loadTime(endpoint, url).catch((error) => {
  console.error(`chromium_load_time.js: ${error.message}`);
  process.exit(1);
});
