// The pages' markup as the server sends it, read by Chromium's own parser
// before any page script runs: every picture names its source (HTML requires
// one; validators reject a picture without it).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteAndBrowser, openPage } from './support/index.mjs';

const session = useSiteAndBrowser();

const PAGES = ['index.html', 'module1.html', 'module2.html', 'module3.html', 'about.html', 'dev/index.html'];

test('every picture in the pages\' markup has a source', async () => {
  const { context, page } = await openPage(session.browser);
  try {
    await page.goto(new URL('development/about.html', session.site.url).href, { waitUntil: 'domcontentloaded' });
    const missing = await page.evaluate(async (names) => {
      const found = [];
      for (const name of names) {
        const markup = await (await fetch(name, { cache: 'no-store' })).text();
        const parsed = new DOMParser().parseFromString(markup, 'text/html');
        parsed.querySelectorAll('img').forEach((picture) => {
          if (!picture.getAttribute('src')) found.push(name + ' ' + (picture.id ? '#' + picture.id : picture.outerHTML));
        });
      }
      return found;
    }, PAGES);
    assert.deepEqual(missing, []);
  } finally {
    await context.close();
  }
});
