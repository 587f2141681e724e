// The module pages while they load: Start shows only once the page script
// handles it, so a press on it is never lost, and no picture is drawn before
// it is decoded (an engine that decodes a picture as it paints it would hold
// the page's thread for that frame).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LONG_MS, PLAY, assertStartWaitsForItsScript, holdRequests, openPage, useSiteAndBrowser } from './support/index.mjs';

const session = useSiteAndBrowser();

const moduleAddress = (module) => new URL(`development/module${module}.html`, session.site.url).href;

for (const module of [2, 3]) {
  test(`Module ${module}: Start shows only once the page script handles it`, () =>
    assertStartWaitsForItsScript(session.browser, {
      address: moduleAddress(module),
      script: new RegExp(`/js/module${module}\\.js(\\?|$)`),
      button: '#start-button',
      opening: `${PLAY}audio/teacher/announcements/`,
    }));
}

// Opens a module page with the requests matching `held` held back; once the
// page has drawn two frames `whileHeld(page)` checks it, and after the
// release the page expression `released` must become true.
async function withPicturesHeld(module, held, whileHeld, released) {
  const { context, page, log } = await openPage(session.browser);
  try {
    const release = await holdRequests(page, held);
    await page.goto(moduleAddress(module), { waitUntil: 'domcontentloaded' });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    await whileHeld(page);
    release();
    await page.waitForFunction(released, null, { timeout: LONG_MS });
    assert.deepEqual(log.pageErrors(), []);
  } finally {
    await context.close();
  }
}

for (const [module, picture] of [[1, 'classroom-module1.webp'], [2, 'classroom-lesson-spelling.webp'],
  [3, 'classroom-module3.webp']]) {
  test(`Module ${module}: the sheet shows its colour until its classroom picture is decoded`, () =>
    withPicturesHeld(module, new RegExp(`/images/classroom/${picture.replace('.', '\\.')}$`),
      async (page) => {
        assert.equal(await page.$eval('#app-canvas', (sheet) => getComputedStyle(sheet).backgroundImage), 'none');
      },
      `getComputedStyle(document.getElementById('app-canvas')).backgroundImage.endsWith('/images/classroom/${picture}")')`));
}

// The object and the demo word's letters, on the whiteboard and among the tiles.
const WORD_PICTURES = '#presentation img, #choice-area img';

test("Module 2: the word's pictures are drawn only once decoded", () =>
  withPicturesHeld(2, /\/images\/(words-plain|characters)\//,
    async (page) => {
      const seen = await page.$$eval(WORD_PICTURES, (all) => all.map((picture) => picture.checkVisibility({ visibilityProperty: true })));
      assert.ok(seen.length >= 1 + 2 * 'cat'.length, `${seen.length} pictures`);
      assert.deepEqual(seen.filter(Boolean), [], 'a picture is drawn before it is decoded');
    },
    `[...document.querySelectorAll('${WORD_PICTURES}')].every((picture) =>
      picture.checkVisibility({ visibilityProperty: true }) && picture.complete && picture.naturalWidth > 0)`));
