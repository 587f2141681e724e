// The modules' own buttons show the page-wide frame (3 px solid blue) under a
// resting mouse pointer and while pressed: Module 2's letter tiles and
// reading words, Module 3's typewriter keys. A real mouse, real style sheets.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteAndBrowser, openModulePage } from './support/index.mjs';

const session = useSiteAndBrowser();

const FRAME = '3px solid rgb(0, 0, 255)';

const cases = [
  { label: 'a letter tile of Module 2', address: 'module2.html?depth=3', selector: '#choice-area .choice' },
  { label: 'a reading word of Module 2', address: 'module2.html?devSection=2&depth=2', selector: '.read-choice' },
  { label: 'a typewriter key of Module 3', address: 'module3.html?depth=1', selector: '.typing-key[data-char="q"]' },
];

function frameOf(page, selector) {
  return page.$eval(selector, (element) => {
    const style = getComputedStyle(element);
    return { hovered: element.matches(':hover'), frame: `${style.borderTopWidth} ${style.borderTopStyle} ${style.borderTopColor}` };
  });
}

describe('the hover and press frame', { concurrency: true }, () => {
  for (const { label, address, selector } of cases) {
    test(label, async () => {
      const { context, page } = await openModulePage(session.browser, new URL(`development/${address}`, session.site.url).href);
      try {
        await page.locator('#start-button').click({ force: true });
        // After Start, once the button is drawn and the page has settled.
        const button = page.locator(selector).first();
        await button.waitFor({ state: 'visible' });
        await page.waitForTimeout(500);
        const box = await button.boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        assert.deepEqual(await frameOf(page, selector), { hovered: true, frame: FRAME }, 'under the pointer');
        await page.mouse.down();
        assert.deepEqual(await frameOf(page, selector), { hovered: true, frame: FRAME }, 'while pressed');
        await page.mouse.up();
      } finally {
        await context.close();
      }
    });
  }
});
