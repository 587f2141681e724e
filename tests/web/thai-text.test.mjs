// Thai texts are drawn with the site's own Thai face, so that they can be
// read on a machine that has no Thai font at all (this one has none): the
// landing gate, the course menu on the landing and module pages, the about
// page. The farewell's are checked where Module 3's test reaches it.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteAndBrowser, openPage, assertThaiFromOwnFace } from './support/index.mjs';

const session = useSiteAndBrowser();

const pageUrl = (name) => new URL(`development/${name}`, session.site.url).href;
const THAI_FONT_FILES = /\/fonts\/NotoSansThaiLooped-[A-Za-z]+\.ttf$/;

// A Thai interface, as the language choice stored by the flag gives it; with
// `withoutThaiFace` every request for the Thai font fails, as if it were absent.
async function openThai(name, { withoutThaiFace = false } = {}) {
  const opened = await openPage(session.browser, { locale: 'en-GB' });
  const { page } = opened;
  await page.addInitScript(() => localStorage.setItem('vel-tanor-language-manual', 'th'));
  // Voices play no part here.
  await page.route(/\/development\/audio\//, (route) => route.fulfill({ status: 404, body: '' }));
  if (withoutThaiFace) await page.route(THAI_FONT_FILES, (route) => route.abort());
  await page.goto(pageUrl(name));
  assert.equal(await page.getAttribute('html', 'lang'), 'th');
  return opened;
}

async function openMenu(page) {
  await page.click('.course-menu-button');
  await page.waitForSelector('.course-menu-panel:not([hidden])');
}

// The picture of an element's box once every font it asked for has loaded.
async function drawn(page, selector) {
  await page.evaluate(() => document.fonts.ready);
  return page.locator(selector).first().screenshot({ animations: 'disabled' });
}

const PLACES = [
  { name: 'index.html', selectors: ['#microphoneGateMessage'] },
  { name: 'index.html', menu: true, selectors: ['[data-course-text="m11"]', '[data-course-text="resetAll"]', '.course-home-button'] },
  { name: 'module2.html', menu: true, selectors: ['[data-course-text="m21"]', '[data-course-text="resetExercise"]'] },
  { name: 'about.html', selectors: ['h1', 'main p', '#about-continue-label'] },
];

describe('Thai texts', { concurrency: true }, () => {
  for (const { name, menu, selectors } of PLACES) {
    test(`${name}${menu ? ', course menu' : ''}: Thai letters come from the site's Thai face`, async () => {
      const { context, page, log } = await openThai(name);
      try {
        if (menu) await openMenu(page);
        await page.evaluate(() => document.fonts.ready);
        for (const selector of selectors) await assertThaiFromOwnFace(page, selector);
        assert.deepEqual(log.pageErrors(), []);
      } finally {
        await context.close();
      }
    });
  }

  // What the child sees in the program's window: the text differs from the
  // same page drawn without the face, where each Thai letter is an empty box.
  for (const { name, selector } of [
    { name: 'index.html', selector: '#microphoneGateMessage' },
    { name: 'about.html', selector: 'main p' },
  ]) {
    test(`${name} at 396 x 704: the Thai text is drawn with the face, not as boxes`, async () => {
      const withFace = await openThai(name);
      const withoutFace = await openThai(name, { withoutThaiFace: true });
      try {
        assert.deepEqual(withFace.page.viewportSize(), { width: 396, height: 704 });
        const [seen, boxes] = [await drawn(withFace.page, selector), await drawn(withoutFace.page, selector)];
        assert.notDeepEqual(seen, boxes, 'the face changes nothing on screen');
      } finally {
        await withFace.context.close();
        await withoutFace.context.close();
      }
    });
  }
});
