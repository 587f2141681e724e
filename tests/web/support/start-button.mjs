// Whether a press on a module page's Start can be lost: the button is drawn
// while the page's deferred scripts still load, and a press before the page
// script has attached its handler would do nothing.
import assert from 'node:assert/strict';
import { openPage } from './browser.mjs';
import { LONG_MS } from './module-pages.mjs';
import { holdRequests } from './routes.mjs';

/**
 * Opens `address` with its page script (requests matching `script`) held
 * back. Parsed and painted, the `button` must be unseen and a press at its
 * centre must reach no button; once the script has run it must be seen and
 * hit, and a real mouse click there must start the module: `opening` (a log
 * pattern) is logged.
 */
export async function assertStartWaitsForItsScript(browser, { address, script, button, opening }) {
  const { context, page, log } = await openPage(browser);
  try {
    const release = await holdRequests(page, script);
    await page.goto(address, { waitUntil: 'commit' });
    await page.waitForSelector(button, { state: 'attached' });
    // Painted, parsed, but the deferred page script has not run yet.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const whatAPressHits = () => page.$eval(button, (element) => {
      const box = element.getBoundingClientRect();
      return { visible: element.checkVisibility({ visibilityProperty: true }),
        hit: document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2) === element };
    });
    assert.deepEqual(await whatAPressHits(), { visible: false, hit: false }, 'Start is usable before its handler exists');
    release();
    await page.waitForSelector(button, { state: 'visible', timeout: LONG_MS });
    assert.deepEqual(await whatAPressHits(), { visible: true, hit: true });
    const box = await page.$eval(button, (element) => element.getBoundingClientRect().toJSON());
    await page.mouse.click(box.left + box.width / 2, box.top + box.height / 2);
    await log.waitFor(opening, { timeout: LONG_MS });
    assert.deepEqual(log.pageErrors(), []);
  } finally {
    await context.close();
  }
}
