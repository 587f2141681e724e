// The interface language (js/interface-language.js): the stored choice, the
// browser's language, the country lookup, set, and storage that refuses.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteAndBrowser, openPage, routePage } from './support/index.mjs';

const session = useSiteAndBrowser();

const FIXTURE_HTML = `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>language</title>
<script src="js/interface-language.js" defer></script>
<script>
  // A page listener, attached once the document has been parsed.
  window.addEventListener('DOMContentLoaded', () => {
    window.addEventListener('veltanor-language-change', (event) => window.pageHeard.push(event.detail.language));
  });
</script></head><body></body></html>`;

// Runs before every page script: records each announcement with the html lang
// at that moment, sets the browser's languages and, if asked, the stored choice.
function languageSetup({ languages, language, stored }) {
  window.pageHeard = [];
  window.announcements = [];
  window.addEventListener('veltanor-language-change', (event) => {
    window.announcements.push({ language: event.detail.language, lang: document.documentElement.lang, bubbles: event.bubbles });
  });
  Object.defineProperty(Navigator.prototype, 'languages', { get: () => languages, configurable: true });
  Object.defineProperty(Navigator.prototype, 'language', { get: () => language, configurable: true });
  if (stored !== undefined && !sessionStorage.getItem('seeded')) {
    localStorage.setItem('vel-tanor-language-manual', stored);
    sessionStorage.setItem('seeded', '1');
  }
}

function refusingStorage() {
  for (const name of ['getItem', 'setItem', 'removeItem', 'key', 'clear']) {
    Storage.prototype[name] = () => { throw new DOMException('storage refused', 'SecurityError'); };
  }
}

async function openLanguagePage({ languages = ['en-US'], language = 'en-US', stored, country, refuse = false } = {}) {
  const { context, page, log } = await openPage(session.browser);
  await page.addInitScript(languageSetup, { languages, language, stored });
  if (refuse) await page.addInitScript(refusingStorage);
  if (country) await page.route(new URL('/geo-country', session.site.url).href, country);
  const fixture = new URL('development/foundations-language.html', session.site.url).href;
  await routePage(page, fixture, FIXTURE_HTML);
  await page.goto(fixture);
  await page.waitForFunction(() => window.VelInterfaceLanguage);
  return { context, page, log };
}

function snapshot(page) {
  return page.evaluate(() => ({
    language: VelInterfaceLanguage.get(),
    ready: VelInterfaceLanguage.isReady(),
    lang: document.documentElement.lang,
    announcements: window.announcements,
    pageHeard: window.pageHeard,
  }));
}

test('detection: a stored choice first, then the browser language', async () => {
  const cases = [
    { stored: 'th', languages: ['en-US'], expected: 'th' },
    { stored: 'en', languages: ['th-TH'], expected: 'en' },
    { stored: 'TH', languages: ['en-US'], expected: 'en' },
    { stored: 'de', languages: ['th'], expected: 'th' },
    { languages: ['th-TH', 'en-US'], expected: 'th' },
    { languages: ['en-TH', 'th-TH'], expected: 'en' },
    { languages: ['TH'], expected: 'th' },
    { languages: [], language: 'th-TH', expected: 'th' },
    { languages: [''], language: 'de-DE', expected: 'en' },
  ];
  for (const { expected, ...options } of cases) {
    const { context, page } = await openLanguagePage(options);
    try {
      const state = await snapshot(page);
      assert.deepEqual(state, {
        language: expected, ready: true, lang: expected,
        // Announced while the script ran, with lang already set: no page listener yet.
        announcements: [{ language: expected, lang: expected, bubbles: false }],
        pageHeard: [],
      }, JSON.stringify(options));
    } finally {
      await context.close();
    }
  }
});

test('without any browser language the country lookup decides, later', async () => {
  const answer = (status, body) => (route) => route.fulfill({ status, contentType: 'text/plain', body });
  const cases = [
    { name: 'TH with white space', country: answer(200, ' th \n'), expected: 'th' },
    { name: 'another country', country: answer(200, 'DE'), expected: 'en' },
    { name: 'status 404', country: answer(404, 'TH'), expected: 'en' },
    { name: 'network failure', country: (route) => route.abort(), expected: 'en' },
    { name: "the server's own answer", country: null, expected: 'en' },
  ];
  for (const { name, country, expected } of cases) {
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    const delayed = country && (async (route) => { await held; await country(route); });
    const { context, page } = await openLanguagePage({ languages: [], language: '', country: delayed || undefined });
    try {
      if (delayed) {
        await page.waitForLoadState('domcontentloaded');
        assert.deepEqual(await page.evaluate(() => [VelInterfaceLanguage.get(), VelInterfaceLanguage.isReady()]), ['en', false], name);
        release();
      }
      await page.waitForFunction(() => VelInterfaceLanguage.isReady());
      const state = await snapshot(page);
      assert.equal(state.language, expected, name);
      assert.equal(state.lang, expected, name);
      if (delayed) assert.deepEqual(state.pageHeard, [expected], `${name}: page listeners hear the late announcement`);
    } finally {
      await context.close();
    }
  }
});

test('set stores and announces; choose picks the text', async () => {
  const { context, page } = await openLanguagePage({ languages: ['en-US'] });
  try {
    const steps = await page.evaluate(() => {
      const out = [];
      for (const value of ['th', 'th', 'fr', undefined, 'TH']) {
        VelInterfaceLanguage.set(value);
        out.push([VelInterfaceLanguage.get(), localStorage.getItem('vel-tanor-language-manual'), document.documentElement.lang,
          VelInterfaceLanguage.choose('hello', 'สวัสดี')]);
      }
      return { out, heard: window.pageHeard };
    });
    assert.deepEqual(steps.out, [
      ['th', 'th', 'th', 'สวัสดี'],
      ['th', 'th', 'th', 'สวัสดี'],
      ['en', 'en', 'en', 'hello'],
      ['en', 'en', 'en', 'hello'],
      ['en', 'en', 'en', 'hello'],
    ]);
    assert.deepEqual(steps.heard, ['th', 'th', 'en', 'en', 'en'], 'every set fires, also without a change');

    // The stored choice wins at the next load.
    await page.evaluate(() => VelInterfaceLanguage.set('th'));
    await page.reload();
    await page.waitForFunction(() => window.VelInterfaceLanguage);
    assert.equal(await page.evaluate(() => VelInterfaceLanguage.get()), 'th');
  } finally {
    await context.close();
  }
});

test('a choice made while the country lookup runs is not overridden by its answer', async () => {
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  const country = async (route) => { await held; await route.fulfill({ status: 200, body: 'TH' }); };
  const { context, page } = await openLanguagePage({ languages: [], language: '', country });
  try {
    await page.evaluate(() => VelInterfaceLanguage.set('en'));
    release();
    await page.waitForResponse((response) => response.url().endsWith('/geo-country'));
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
    assert.equal(await page.evaluate(() => VelInterfaceLanguage.get()), 'en');
  } finally {
    await context.close();
  }
});

test('storage that refuses every access: the browser language decides and set still works', async () => {
  for (const languages of [['th-TH'], ['en-GB']]) {
    const { context, page, log } = await openLanguagePage({ languages, refuse: true });
    try {
      const expected = languages[0].startsWith('th') ? 'th' : 'en';
      assert.equal((await snapshot(page)).language, expected);
      const other = expected === 'th' ? 'en' : 'th';
      await page.evaluate((l) => VelInterfaceLanguage.set(l), other);
      const state = await snapshot(page);
      assert.equal(state.language, other);
      assert.deepEqual(state.pageHeard, [other]);
      assert.deepEqual(log.pageErrors(), []);
      assert.deepEqual(log.texts('warning').concat(log.texts('error')), [], 'nothing logged');
      // Not remembered: the next load decides again from the browser.
      await page.reload();
      await page.waitForFunction(() => window.VelInterfaceLanguage);
      assert.equal(await page.evaluate(() => VelInterfaceLanguage.get()), expected);
    } finally {
      await context.close();
    }
  }
});
