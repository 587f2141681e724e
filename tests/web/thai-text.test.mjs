// Thai texts are drawn with the site's own Thai face, so that they can be
// read on a machine that has no Thai font at all (this one has none): the
// landing gate, the course menu on the landing and module pages, the about
// page. The farewell's are checked where Module 3's test reaches it. Each Thai
// text also keeps clear of what lies around it: the menu's red pins, and the
// about page's Continue stays in view and lies over no text.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteAndBrowser, openPage, assertThaiFromOwnFace } from './support/index.mjs';
import { aboutPageScrolledThrough } from './fixtures/about-page.mjs';

const session = useSiteAndBrowser();

const pageUrl = (name) => new URL(`development/${name}`, session.site.url).href;
const THAI_FONT_FILES = /\/fonts\/NotoSansThaiLooped-[A-Za-z]+\.ttf$/;

// A Thai interface, as the language choice stored by the flag gives it; with
// `withoutThaiFace` every request for the Thai font fails, as if it were absent.
async function openThai(name, { withoutThaiFace = false, viewport } = {}) {
  const opened = await openPage(session.browser, { locale: 'en-GB', ...(viewport ? { viewport } : {}) });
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

// The menu's area drawn three times: the texts' ink is where the notes drawn
// with and without their texts differ (pins hidden), the pins are the red
// pixels of the notes drawn without their texts. The page decodes the
// screenshots itself. A drawing made while the notes still moved is made
// again.
async function inkAndPins(page, clip) {
  const places = () => page.$$eval(NOTE, (all) => JSON.stringify(all.map((note) => note.getBoundingClientRect())));
  for (;;) {
    const before = await places();
    const drawn = await drawInkAndPins(page, clip);
    if (await places() === before) return drawn;
  }
}

async function drawInkAndPins(page, clip) {
  const drawWith = async (css) => {
    const sheet = await page.addStyleTag({ content: css });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const picture = await page.screenshot({ clip, animations: 'disabled' });
    await sheet.evaluate((element) => element.remove());
    return picture.toString('base64');
  };
  const pictures = [await drawWith(PIN_HIDDEN), await drawWith(`${PIN_HIDDEN} ${TEXT_HIDDEN}`), await drawWith(TEXT_HIDDEN)];
  return page.evaluate(async (encoded) => {
    const decode = async (base64) => {
      const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const [texts, none, pinned] = await Promise.all(encoded.map(decode));
    const ink = [];
    const pins = [];
    for (let i = 0; i < texts.data.length; i += 4) {
      const at = [(i / 4) % texts.width, Math.floor(i / 4 / texts.width)];
      let difference = 0;
      for (let c = 0; c < 3; c += 1) difference += Math.abs(texts.data[i + c] - none.data[i + c]);
      if (difference > 30) ink.push(at);
      // The pin's red (#b6382d and its shading), far from the cork's brown.
      const [r, g, b] = [pinned.data[i], pinned.data[i + 1], pinned.data[i + 2]];
      if (r - g > 90 && r - b > 90) pins.push(at);
    }
    return { ink, pins };
  }, pictures);
}

const NOTE = '.course-menu-panel button';
const TEXT_HIDDEN = `${NOTE} { color: transparent !important; }`;
const PIN_HIDDEN = `${NOTE}::before { visibility: hidden !important; }`;

// What a parent meets in the menu: every note's text, tone marks included,
// drawn clear of the note's red pin, in the program's window and a wide one.
describe('the menu\'s red pins keep clear of the Thai texts', { concurrency: true }, () => {
  for (const viewport of [{ width: 396, height: 704 }, { width: 1280, height: 720 }]) {
    for (const name of ['index.html', 'module1.html']) {
      test(`${name} at ${viewport.width} x ${viewport.height}`, async () => {
        const { context, page } = await openThai(name, { viewport });
        try {
          // Module 1 lays out its board first.
          if (name === 'module1.html') await page.waitForSelector('#app-canvas[data-scale-profile]');
          await openMenu(page);
          await page.evaluate(() => document.fonts.ready);
          assert.equal(await page.textContent('[data-course-text="resetAll"]'), 'รีเซ็ตทั้งหมด');
          const box = await page.locator('.course-menu-panel').boundingBox();
          const clip = { x: 0, y: 0, width: viewport.width, height: Math.min(viewport.height, Math.ceil(box.y + box.height)) };
          const { ink, pins } = await inkAndPins(page, clip);
          assert.ok(ink.length > 500 && pins.length > 50, `the texts (${ink.length} pixels) and pins (${pins.length}) are seen`);
          // A pin pixel, or one next to it, that is also ink of a text.
          const nearPin = new Set();
          for (const [x, y] of pins) for (let dx = -1; dx <= 1; dx += 1) for (let dy = -1; dy <= 1; dy += 1) nearPin.add(`${x + dx},${y + dy}`);
          const covered = ink.filter(([x, y]) => nearPin.has(`${x},${y}`));
          assert.deepEqual(covered.slice(0, 5), [], `${covered.length} pixels of text touch a pin`);
        } finally {
          await context.close();
        }
      });
    }
  }
});

// The about page in both languages: Continue is seen without scrolling, and
// in windows from the program's own to short and wide ones it never lies over
// the text, all of which can be read by scrolling.
describe('the about page\'s Continue in view and over no text', { concurrency: true }, () => {
  for (const language of ['en', 'th']) {
    for (const viewport of [{ width: 396, height: 704 }, { width: 1280, height: 720 }, { width: 800, height: 600 },
      { width: 1280, height: 560 }, { width: 1024, height: 480 }, { width: 360, height: 640 }, { width: 1920, height: 1080 }]) {
      test(`${language} at ${viewport.width} x ${viewport.height}`, async () => {
        const { context, page } = await openPage(session.browser, { locale: 'en-GB', viewport });
        try {
          await page.addInitScript((chosen) => localStorage.setItem('vel-tanor-language-manual', chosen), language);
          await page.goto(pageUrl('about.html'));
          await page.evaluate(() => document.fonts.ready);
          assert.equal(await page.textContent('#about-continue-label'), language === 'th' ? 'ดำเนินการต่อ' : 'Continue');
          const seen = await page.evaluate(() => {
            const box = document.getElementById('about-go-back').getBoundingClientRect();
            return { scrollY, inView: box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 && box.right <= innerWidth };
          });
          assert.deepEqual(seen, { scrollY: 0, inView: true });
          const { steps, ...scrolled } = await page.evaluate(aboutPageScrolledThrough);
          assert.ok(steps >= 1);
          assert.deepEqual(scrolled, { continueOutOfView: 0, covered: [], unseen: [] });
        } finally {
          await context.close();
        }
      });
    }
  }
});
