// The classroom sheet (js/common.js, css/common.css): its size in the
// program's window and in other windows, on a phone, and on a landscape touch
// tablet with a two-finger pinch.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteAndBrowser, openPage, routePage } from './support/index.mjs';

const session = useSiteAndBrowser();

const ANDROID_PHONE = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36';
const ANDROID_TABLET = 'Mozilla/5.0 (Linux; Android 14; SM-X910) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36';

function fixture({ board = true } = {}) {
  return `<!doctype html><html lang="en" translate="no" class="notranslate"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1, maximum-scale=1, user-scalable=no, viewport-fit=cover">
<title>sheet</title><link rel="stylesheet" href="css/common.css"><script src="js/common.js" defer></script>
</head><body class="canvas-layout"><div id="app-canvas-frame" class="app-canvas-frame"><div id="app-canvas" class="app-canvas">
${board ? '<div id="board"><div id="letters"></div></div>' : ''}
<div id="unit-probe" style="position:absolute;left:0;top:0;width:var(--canvas-unit);height:1px"></div>
<button id="card" style="position:absolute;left:10%;top:10%;width:30%;height:10%">card</button>
</div></div>
<script>window.resizedTo = []; window.addEventListener('resize', () => window.resizedTo.push(innerWidth));
window.cardTaps = 0; document.getElementById('card').addEventListener('click', () => { window.cardTaps += 1; });</script>
</body></html>`;
}

async function openSheet({ board, clock = false, ...contextOptions } = {}) {
  const { context, page, log } = await openPage(session.browser, contextOptions);
  if (clock) await page.clock.install();
  const address = new URL('development/foundations-sheet.html', session.site.url).href;
  await routePage(page, address, fixture({ board }));
  await page.goto(address);
  await page.waitForFunction(() => window.PLATFORM && document.getElementById('app-canvas').hasAttribute('data-pinch-bound'));
  if (clock) await page.clock.pauseAt(Date.now() + 60000);
  return { context, page, log };
}

function measure(page) {
  return page.evaluate(() => {
    const sheet = document.getElementById('app-canvas');
    const box = sheet.getBoundingClientRect();
    const root = document.documentElement;
    return {
      // Layout works in 1/64 px: round to what the assertions compare.
      width: Math.round(box.width * 10) / 10,
      height: Math.round(box.height * 10) / 10,
      left: Math.round(box.left * 10) / 10,
      top: Math.round(box.top * 10) / 10,
      unit: Math.round(document.getElementById('unit-probe').getBoundingClientRect().width * 50) / 50,
      scrolls: { x: root.scrollWidth > window.innerWidth, y: root.scrollHeight > window.innerHeight },
      windowScale: sheet.getAttribute('data-desktop-window-scale'),
      pinchScale: sheet.getAttribute('data-pinch-scale'),
      inlineWidth: sheet.style.getPropertyValue('--canvas-width'),
      frameWidth: document.getElementById('app-canvas-frame').style.width,
      platform: { ...window.PLATFORM },
    };
  });
}

// Resize events reach the page a frame later: wait for the one of this size.
async function resizeTo(page, width) {
  await page.setViewportSize({ width, height: 704 });
  for (let i = 0; i < 200; i += 1) {
    if (await page.evaluate((w) => window.resizedTo.includes(w), width)) return;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  throw new Error(`no resize event for width ${width}`);
}

test("the program's 396 x 704 window, widened and narrowed", async () => {
  const { context, page } = await openSheet({ clock: true });
  try {
    const window396 = await measure(page);
    assert.deepEqual(window396, {
      width: 396, height: 704, left: 0, top: 0, unit: 3.96, scrolls: { x: false, y: false },
      windowScale: 'width-driven', pinchScale: '1.000', inlineWidth: '396.00px', frameWidth: '396px',
      platform: { isDesktop: true, hasTouch: false },
    });

    // Resizing is debounced: 80 ms after the last resize event.
    await resizeTo(page, 600);
    await page.clock.runFor(40);
    await resizeTo(page, 800);
    await page.clock.runFor(79);
    assert.equal((await measure(page)).width, 396, 'not before 80 ms after the last event');
    await page.clock.runFor(1);
    // Wider than 9:16: the sheet fits the window's height, centred, the
    // surround beside it, and nothing scrolls; its marker says so.
    const wide = await measure(page);
    assert.deepEqual([wide.width, wide.height, wide.left, wide.top, wide.scrolls, wide.windowScale],
      [396, 704, 202, 0, { x: false, y: false }, 'height-driven']);
    const beside = await page.evaluate(() => {
      const element = document.elementFromPoint(100, 350);
      return element === document.body || element === document.documentElement;
    });
    assert.equal(beside, true, 'the surround beside the sheet');

    await resizeTo(page, 300);
    await page.clock.runFor(80);
    const narrow = await measure(page);
    assert.deepEqual([narrow.width, narrow.height, narrow.scrolls.y, narrow.windowScale], [300, 533.3, false, 'width-driven']);
    const surround = await page.evaluate(() => {
      const below = document.elementFromPoint(150, 650);
      return [below === document.body || below === document.documentElement, getComputedStyle(document.body).backgroundColor];
    });
    assert.deepEqual(surround, [true, 'rgb(123, 63, 43)'], 'the surround colour below the sheet');
  } finally {
    await context.close();
  }
});

// The module pages as a parent meets them: in the program's window and in a
// wide (maximised) one, the whole sheet and its start button are in view
// without scrolling, and Module 1 shows all of its 26 cards.
describe('the module pages in the program\'s window and a wide one', { concurrency: true }, () => {
  const START = { module1: '#module1-start-button', module2: '#start-button', module3: '#start-button' };
  for (const [width, height, sheetWidth] of [[396, 704, 396], [1280, 720, 405]]) {
    for (const [name, start] of Object.entries(START)) {
      test(`${name} at ${width} x ${height}`, async () => {
        const { context, page, log } = await openPage(session.browser, { viewport: { width, height } });
        try {
          await page.goto(new URL(`development/${name}.html`, session.site.url).href);
          if (name === 'module1') await page.waitForFunction(() => document.querySelectorAll('#letters > button').length === 26);
          await page.waitForFunction(() => document.getElementById('app-canvas').hasAttribute('data-desktop-window-scale'));
          const seen = await page.evaluate((selector) => {
            const round = (box) => [box.left, box.top, box.right, box.bottom].map((v) => Math.round(v * 10) / 10);
            const inside = (box, outer) => box.width > 0 && box.left >= outer.left - 0.5 && box.right <= outer.right + 0.5 &&
              box.top >= outer.top - 0.5 && box.bottom <= outer.bottom + 0.5;
            const view = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
            const sheet = document.getElementById('app-canvas').getBoundingClientRect();
            const start = document.querySelector(selector).getBoundingClientRect();
            const cards = [...document.querySelectorAll('#letters > button')].map((card) => card.getBoundingClientRect());
            const root = document.documentElement;
            return {
              sheet: round(sheet),
              sheetInView: inside(sheet, view),
              startInSheet: inside(start, sheet),
              cardsOutside: cards.filter((card) => !inside(card, sheet)).length,
              scrolls: root.scrollWidth > innerWidth || root.scrollHeight > innerHeight,
            };
          }, start);
          const left = (width - sheetWidth) / 2;
          assert.deepEqual(seen, {
            sheet: [left, 0, left + sheetWidth, height], sheetInView: true, startInSheet: true, cardsOutside: 0, scrolls: false,
          });
          assert.deepEqual(log.pageErrors(), []);
        } finally {
          await context.close();
        }
      });
    }
  }
});

test('setScale marks a page with a board only, 300 ms after load', async () => {
  for (const board of [true, false]) {
    const { context, page } = await openSheet({ board, clock: true });
    try {
      await page.clock.runFor(350);
      const profile = await page.evaluate(() => document.getElementById('app-canvas').getAttribute('data-scale-profile'));
      assert.equal(profile, board ? 'module1-css-900x1600' : null);
      assert.equal((await measure(page)).width, 396, 'setScale changes no size');
    } finally {
      await context.close();
    }
  }
});

test('a portrait phone: the style-sheet fit', async () => {
  const { context, page } = await openSheet({
    viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true, userAgent: ANDROID_PHONE,
  });
  try {
    const phone = await measure(page);
    assert.deepEqual([phone.width, phone.height, phone.unit], [360, 640, 3.6]);
    assert.deepEqual(phone.platform, { isDesktop: false, hasTouch: true });
    assert.equal(phone.windowScale, null);
    assert.equal(phone.inlineWidth, '');

    // Two fingers on a portrait screen do not pinch.
    const cdp = await context.newCDPSession(page);
    await touch(cdp, 'touchStart', [[100, 300], [200, 300]]);
    await touch(cdp, 'touchMove', [[50, 300], [300, 300]]);
    await touch(cdp, 'touchEnd', []);
    const after = await measure(page);
    assert.deepEqual([after.width, after.pinchScale], [360, '1.000']);
  } finally {
    await context.close();
  }
});

async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], id) => ({ x, y, id })),
  });
}

async function pinch(cdp, from, to) {
  await touch(cdp, 'touchStart', from);
  await touch(cdp, 'touchMove', to);
  await touch(cdp, 'touchEnd', []);
}

const TABLET = { viewport: { width: 1280, height: 800 }, isMobile: true, hasTouch: true, userAgent: ANDROID_TABLET };

test('a landscape touch tablet: the larger start and the pinch with its limits', async () => {
  const { context, page } = await openSheet(TABLET);
  try {
    const start = await measure(page);
    assert.deepEqual([start.width, start.height, start.left], [600, 1066.7, 340]);
    assert.deepEqual(start.platform, { isDesktop: false, hasTouch: true });
    const cdp = await context.newCDPSession(page);

    // Growing: the point of the sheet under the fingers stays under them.
    const mid = [490, 300];
    const fraction = [(mid[0] - start.left) / start.width, (mid[1] - start.top) / start.height];
    await pinch(cdp, [[465, 300], [515, 300]], [[240, 300], [740, 300]]);
    const grown = await measure(page);
    assert.deepEqual([grown.width, grown.pinchScale, grown.inlineWidth, grown.frameWidth], [2400, '4.000', '2400.00px', '2400px']);
    const heldX = (mid[0] - grown.left) / grown.width;
    const heldY = (mid[1] - grown.top) / grown.height;
    assert.ok(Math.abs(heldX - fraction[0]) < 0.005 && Math.abs(heldY - fraction[1]) < 0.005,
      `point under the fingers moved: ${fraction} became ${[heldX, heldY]}`);

    // Shrinking stops at the full-height fit.
    await pinch(cdp, [[240, 300], [1040, 300]], [[600, 300], [610, 300]]);
    const shrunk = await measure(page);
    assert.deepEqual([shrunk.width, shrunk.height, shrunk.pinchScale], [450, 800, '0.750']);

    // A resize keeps the multiplier relative to the new window.
    await page.setViewportSize({ width: 1200, height: 700 });
    await page.waitForFunction(() => document.getElementById('app-canvas').style.getPropertyValue('--canvas-width') === '393.75px');
  } finally {
    await context.close();
  }
});

test('a click within 350 ms of a pinch is swallowed, one at 351 ms goes through', async () => {
  const { context, page } = await openSheet({ ...TABLET, clock: true });
  try {
    const cdp = await context.newCDPSession(page);
    const taps = () => page.evaluate(() => window.cardTaps);
    // Taps the card where it is now, after the pinch ended `sinceMs` ago.
    const tapCardAfter = async (sinceMs) => {
      await page.evaluate(() => window.scrollTo(0, 0));
      const [x, y] = await page.evaluate(() => {
        const box = document.getElementById('card').getBoundingClientRect();
        return [box.left + box.width / 2, box.top + box.height / 2];
      });
      await page.clock.runFor(sinceMs);
      await page.mouse.click(x, y);
    };
    await tapCardAfter(0);
    assert.equal(await taps(), 1, 'before any pinch no click is swallowed');

    await pinch(cdp, [[600, 500], [700, 500]], [[590, 500], [710, 500]]);
    await tapCardAfter(350);
    assert.equal(await taps(), 1, '350 ms after the pinch: swallowed');

    await pinch(cdp, [[600, 500], [700, 500]], [[595, 500], [705, 500]]);
    await tapCardAfter(351);
    assert.equal(await taps(), 2, '351 ms after the pinch: goes through');
  } finally {
    await context.close();
  }
});

test('rotating a pinched tablet resets the pinch 150 ms later', async () => {
  const { context, page } = await openSheet({ ...TABLET, clock: true });
  try {
    const cdp = await context.newCDPSession(page);
    await pinch(cdp, [[600, 400], [700, 400]], [[550, 400], [750, 400]]);
    assert.equal((await measure(page)).pinchScale, '2.000');
    await page.evaluate(() => window.dispatchEvent(new Event('orientationchange')));
    await page.clock.runFor(149);
    assert.equal((await measure(page)).pinchScale, '2.000');
    await page.clock.runFor(1);
    const reset = await measure(page);
    assert.deepEqual([reset.pinchScale, reset.inlineWidth, reset.frameWidth, reset.width], ['1.000', '', '', 600]);
  } finally {
    await context.close();
  }
});
