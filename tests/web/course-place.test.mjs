// Where a restart of the program continues: each module page notes the
// section the child starts work in, whatever is stored from an earlier pass
// of the course. (The moves between sections and the modules' ends are
// checked where they are played: module1-show-me, module2-page, module3-page;
// where a noted place leads: course-menu.)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteAndBrowser, openPage } from './support/index.mjs';

const session = useSiteAndBrowser();

const PLACE = 'veltanor.module.current.v1';

// What a finished first pass leaves, and a place from it.
const FIRST_PASS = {
  'veltanor.module1.completed': '1', 'veltanor.module2.unlocked': '1', 'veltanor.module2.progress.v1': '{"section":2}',
  'veltanor.module2.completed': '1', 'veltanor.module3.section1.completed': '1', 'veltanor.module3.completed': '1',
  [PLACE]: '{"module":1,"section":1}',
};

const CASES = [
  { address: 'module1.html?devSection=2', start: '#module1-start-button', ready: 'body.module1-locked', place: { module: 1, section: 2 } },
  { address: 'module2.html', start: '#start-button', ready: 'body.start-ready', place: { module: 2, section: 1 } },
  { address: 'module2.html?devSection=2', start: '#start-button', ready: 'body.start-ready', place: { module: 2, section: 2 } },
  { address: 'module3.html', start: '#start-button', ready: 'body.start-ready', place: { module: 3, section: 1 } },
  { address: 'module3.html?devSection=2', start: '#start-button', ready: 'body.start-ready', place: { module: 3, section: 2 } },
];

for (const c of CASES) {
  test(`${c.address}: Start notes the place, opening the page alone does not`, async () => {
    const { context, page } = await openPage(session.browser);
    try {
      // Voices play no part here.
      await page.route(/\/development\/audio\//, (route) => route.fulfill({ status: 404, body: '' }));
      await page.goto(new URL('development/index.html', session.site.url).href, { waitUntil: 'domcontentloaded' });
      await page.evaluate((records) => {
        localStorage.clear();
        for (const [key, value] of Object.entries(records)) localStorage.setItem(key, value);
      }, FIRST_PASS);
      await page.goto(new URL(`development/${c.address}`, session.site.url).href, { waitUntil: 'domcontentloaded' });
      await page.waitForSelector(c.ready, { state: 'attached' });
      assert.equal(await page.evaluate((key) => localStorage.getItem(key), PLACE), FIRST_PASS[PLACE]);
      await page.locator(c.start).click({ force: true });
      await page.waitForFunction(([key, expected]) => localStorage.getItem(key) === expected, [PLACE, JSON.stringify(c.place)]);
      assert.equal(await page.evaluate(() => VelCourse.resumeAddress()), c.address.replace(/^module1\.html.*$/, 'module1.html'));
    } finally {
      await context.close();
    }
  });
}
