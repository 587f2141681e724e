// The about page: Continue returns once to the address the menu stored, then
// to the landing page; its own language choice and Thai dictionary.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { useSiteAndBrowser, openPage } from './support/index.mjs';
import { siteRoot } from './support/paths.mjs';

const session = useSiteAndBrowser();

const pageUrl = (name) => new URL(`development/${name}`, session.site.url).href;

async function openAbout(options = {}) {
  const { initScripts = [], ...contextOptions } = options;
  const opened = await openPage(session.browser, contextOptions);
  for (const script of initScripts) await opened.page.addInitScript(script);
  // Where Continue leads is what matters here, not the pages themselves.
  await opened.page.route(/\/development\/(index|module[123])\.html(\?|$)/, (route) =>
    route.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><title>elsewhere</title>' }));
  return opened;
}

async function pressContinue(page) {
  await Promise.all([page.waitForEvent('load'), page.click('#about-go-back')]);
}

const THAI_PARAGRAPHS = [
  'เวลทานอร์เป็นโปรแกรมการเรียนรู้ที่สนุกสนาน ช่วยให้เด็ก ๆ คุ้นเคยกับเสียง ตัวอักษร และคำศัพท์ภาษาอังกฤษ',
  'เด็ก ๆ สามารถเรียนรู้ภาษาอังกฤษผ่านภาพ การฟัง การพูด การอ่าน และกิจกรรมโต้ตอบได้ตามจังหวะของตนเอง',
  'เราพัฒนาเวลทานอร์อย่างต่อเนื่องเพื่อเพิ่มโอกาสการเรียนรู้ใหม่ ๆ',
];

describe('about page', { concurrency: true }, () => {
  test('Continue returns to the stored address once, then to the landing page', async () => {
    const { context, page } = await openAbout();
    try {
      await page.goto(pageUrl('about.html'));
      const back = pageUrl('module1.html?devSection=2');
      await page.evaluate((address) => sessionStorage.setItem('veltanor.about.return', address), back);
      await pressContinue(page);
      assert.equal(page.url(), back);
      assert.equal(await page.evaluate(() => sessionStorage.getItem('veltanor.about.return')), null);

      await page.goto(pageUrl('about.html'));
      await pressContinue(page);
      assert.equal(page.url(), pageUrl('index.html'));

      await page.goto(pageUrl('about.html'));
      await page.evaluate(() => sessionStorage.setItem('veltanor.about.return', ''));
      await pressContinue(page);
      assert.equal(page.url(), pageUrl('index.html'));
    } finally {
      await context.close();
    }
  });

  // Only an address of one of the course's own pages on this origin is
  // followed; whatever else the key holds leads to the landing page.
  const returnCases = [
    { stored: () => pageUrl('module2.html?devSection=2'), to: () => pageUrl('module2.html?devSection=2') },
    { stored: () => pageUrl('module3.html'), to: () => pageUrl('module3.html') },
    { stored: () => pageUrl('index.html'), to: () => pageUrl('index.html') },
    { stored: () => '{' },
    { stored: () => 'nonsense' },
    { stored: () => 'javascript:alert(1)' },
    { stored: () => 'data:text/html,<title>elsewhere</title>' },
    { stored: () => '//evil.example/development/module1.html' },
    { stored: () => 'https://evil.example/development/module1.html' },
    { stored: () => pageUrl('module1.html').replace('127.0.0.1', 'localhost') },
    { stored: () => pageUrl('about.html') },
    { stored: () => pageUrl('dev/index.html') },
    { stored: () => new URL('index.html', session.site.url).href },
  ];
  test('Continue follows only an address of one of the course\'s pages', async () => {
    const { context, page } = await openAbout();
    try {
      const dialogs = [];
      page.on('dialog', (dialog) => { dialogs.push(dialog.message()); dialog.dismiss(); });
      const went = [];
      for (const c of returnCases) {
        const stored = c.stored();
        await page.goto(pageUrl('about.html'));
        await page.evaluate((address) => sessionStorage.setItem('veltanor.about.return', address), stored);
        const navigated = page.waitForEvent('framenavigated', { predicate: (frame) => frame === page.mainFrame() })
          .then((frame) => frame.url(), () => 'no navigation');
        await page.click('#about-go-back');
        went.push({ stored, to: await navigated });
        await page.waitForLoadState('load');
      }
      assert.deepEqual(went, returnCases.map((c) => ({ stored: c.stored(), to: c.to ? c.to() : pageUrl('index.html') })));
      assert.deepEqual(dialogs, [], 'no stored script ran');
    } finally {
      await context.close();
    }
  });

  test('with session storage refused Continue opens the landing page', async () => {
    const refuse = () => {
      Object.defineProperty(window, 'sessionStorage', { get() { throw new DOMException('refused', 'SecurityError'); } });
    };
    const { context, page, log } = await openAbout({ initScripts: [refuse] });
    try {
      await page.goto(pageUrl('about.html'));
      await pressContinue(page);
      assert.equal(page.url(), pageUrl('index.html'));
      assert.deepEqual(log.pageErrors(), []);
    } finally {
      await context.close();
    }
  });

  test('the English page: texts, Continue button, link line and QR picture', async () => {
    const { context, page } = await openAbout({ locale: 'en-US' });
    try {
      await page.goto(pageUrl('about.html'));
      assert.equal(await page.title(), 'about vel tanor');
      assert.equal(await page.getAttribute('html', 'lang'), 'en');
      assert.equal(await page.textContent('h1'), 'about vel tanor');
      assert.equal(await page.textContent('#about-continue-label'), 'Continue');
      assert.equal(await page.getAttribute('#about-go-back', 'aria-label'), 'Continue');
      assert.equal(await page.getAttribute('#about-go-back', 'title'), 'Continue');
      assert.equal(await page.getAttribute('#about-go-back', 'type'), 'button');
      assert.equal(await page.getAttribute('#about-qr', 'alt'), 'QR code for the Vel Tanor website');
      assert.equal(await page.getAttribute('#about-qr', 'src'), 'images/veltanor-website-qr.png');
      const link = await page.$eval('#about-site-link', (a) => ({ href: a.href, line: a.parentElement.textContent }));
      assert.match(link.line, / · version 1\.0$/);
      assert.equal(await page.locator('.course-menu').count(), 0);
      assert.equal(await page.locator('script[src]').count(), 0);
    } finally {
      await context.close();
    }
  });

  const languageCases = [
    { label: 'a Thai browser', locale: 'th-TH', thai: true },
    { label: 'an English browser in Thailand', locale: 'en-TH', thai: false },
    { label: 'a stored "th" over an English browser', locale: 'en-GB', stored: 'th', thai: true },
    { label: 'a stored "en" over a Thai browser', locale: 'th-TH', stored: 'en', thai: false },
    { label: 'a stored "TH", which counts as no choice', locale: 'en-GB', stored: 'TH', thai: false },
  ];
  for (const c of languageCases) {
    test(`language: ${c.label}`, async () => {
      const { context, page } = await openAbout({ locale: c.locale });
      try {
        if (c.stored) {
          await page.goto(pageUrl('about.html'));
          await page.evaluate((value) => localStorage.setItem('vel-tanor-language-manual', value), c.stored);
        }
        await page.goto(pageUrl('about.html'));
        const texts = await page.$$eval('h1, p', (nodes) => nodes.map((n) => n.textContent.trim()));
        const caption = await page.textContent('small');
        const host = new URL(await page.getAttribute('#about-site-link', 'href')).hostname;
        if (c.thai) {
          assert.equal(await page.getAttribute('html', 'lang'), 'th');
          assert.equal(texts[0], 'เกี่ยวกับเวลทานอร์');
          assert.deepEqual(texts.slice(1, 4), THAI_PARAGRAPHS);
          assert.equal(caption, `สแกนเพื่อเข้าสู่ ${host}`);
          assert.equal(await page.textContent('#about-continue-label'), 'ดำเนินการต่อ');
          assert.equal(await page.getAttribute('#about-go-back', 'aria-label'), 'ดำเนินการต่อ');
          assert.equal(await page.title(), 'about vel tanor');
          assert.equal(await page.getAttribute('#about-qr', 'alt'), 'QR code for the Vel Tanor website');
          // Every further heading and paragraph has its Thai form; the link line stays English.
          const english = await page.$$eval('h2, p', (nodes) => nodes.map((n) => n.textContent.trim()).filter((t) => /^[a-z]/.test(t)));
          assert.deepEqual(english, [`${host} · version 1.0`]);
        } else {
          assert.equal(await page.getAttribute('html', 'lang'), 'en');
          assert.equal(texts[0], 'about vel tanor');
          assert.equal(caption, `scan to visit ${host}`);
          assert.equal(await page.textContent('#about-continue-label'), 'Continue');
        }
      } finally {
        await context.close();
      }
    });
  }
});

test('the about page and the course script name the same public web site', () => {
  const course = fs.readFileSync(path.join(siteRoot, 'development/js/course.js'), 'utf8');
  const about = fs.readFileSync(path.join(siteRoot, 'development/about.html'), 'utf8');
  const address = course.match(/PUBLIC_SITE_URL = '([^']+)'/)[1];
  assert.match(about, new RegExp(`<a id="about-site-link" href="${address.replace(/[.]/g, '\\.')}">`));
  assert.ok(about.includes(`scan to visit ${new URL(address).hostname}`));
});
