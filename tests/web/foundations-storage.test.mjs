// Browser storage that refuses every access: the landing and module pages
// load without an error, lay out as usual and fall back to the defaults.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteAndBrowser, openPage } from './support/index.mjs';

const session = useSiteAndBrowser();

// Every storage method throws, as a store that is full or refused does.
function refusingMethods() {
  for (const name of ['getItem', 'setItem', 'removeItem', 'key', 'clear']) {
    Storage.prototype[name] = () => { throw new DOMException('storage refused', 'SecurityError'); };
  }
}

// Reaching the store at all throws, as with storage switched off.
function refusingStores() {
  for (const name of ['localStorage', 'sessionStorage']) {
    Object.defineProperty(window, name, { get: () => { throw new DOMException('storage refused', 'SecurityError'); }, configurable: true });
  }
}

function thaiBrowser() {
  Object.defineProperty(Navigator.prototype, 'languages', { get: () => ['th-TH'], configurable: true });
}

const PAGES = ['development/index.html', 'development/module1.html', 'development/module2.html', 'development/module3.html'];

test('with refused storage every page loads without an error', async () => {
  for (const [mode, refuse] of [['methods throw', refusingMethods], ['stores unreachable', refusingStores]]) {
    for (const address of PAGES) {
      const { context, page, log } = await openPage(session.browser);
      try {
        await page.addInitScript(thaiBrowser);
        await page.addInitScript(refuse);
        await page.goto(new URL(address, session.site.url).href);
        await page.waitForLoadState('load');
        await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
        const state = await page.evaluate(() => {
          const sheet = document.getElementById('app-canvas');
          const box = sheet && sheet.getBoundingClientRect();
          return {
            language: window.VelInterfaceLanguage ? VelInterfaceLanguage.get() : null,
            lang: document.documentElement.lang,
            sheet: box ? [Math.round(box.width), Math.round(box.height)] : null,
          };
        });
        assert.deepEqual(log.pageErrors(), [], `${mode}: ${address}`);
        assert.equal(state.language, 'th', `${mode}: ${address} takes the browser language`);
        assert.equal(state.lang, 'th');
        if (address !== 'development/index.html') {
          assert.deepEqual(state.sheet, [396, 704], `${mode}: ${address} lays out as with storage`);
        }
      } finally {
        await context.close();
      }
    }
  }
});
