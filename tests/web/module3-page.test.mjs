// Module 3 in Chromium through the development server, with the real audio
// engine, rewards and recordings. The scenarios run side by side (audio plays
// in real time); depth keeps each section to a word or two.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import {
  useSiteAndBrowser, openPage, openModulePage, LONG_MS, PLAY, courseStub, pause, played, waitForPlay,
  repeatUntilTaken, rewardsShown, assertThaiFromOwnFace,
} from './support/index.mjs';

const require = createRequire(import.meta.url);
const { WORD_POOL, buildOrder } = require('../../www/development/js/module3.js');

const REACTION = /Playback started \(wait\): audio\/teacher\/snippets\/(ahem-5|no-smiling|cough-slight|giggle|giggle-no|laugh-mildly)\.mp3\./;
const TYPING_PROMPT = /Playback started \(wait\): audio\/teacher\/typing\/(can-you-|please-|then-)?type-the[ -]word\.mp3\./;
const ENCOURAGEMENT = /Playback started \(wait\): audio\/teacher\/typing\/(take-your-time|try-to-remember|you-can-do-it|look-again)\.mp3\./;

const session = useSiteAndBrowser();

// Installed after the page's event recorder: notes the right-key flashes (they
// last only a moment, so each as it begins) and whether each key press kept
// its default action.
function recordKeysAndFlashes() {
  const recorded = window.__events;
  window.__keys = [];
  const now = () => Math.round(performance.now());
  window.addEventListener('keydown', (event) => window.__keys.push({ key: event.key, prevented: event.defaultPrevented }));
  new MutationObserver((records) => {
    for (const record of records) {
      const target = record.target;
      if (record.type === 'attributes' && target.classList.contains('correct-key')) {
        recorded.push({ t: now(), kind: 'flash', what: 'correct-key', on: target.dataset.char });
      }
      for (const node of record.addedNodes) {
        if (node.nodeType === 1 && node.classList.contains('just-typed')) {
          recorded.push({ t: now(), kind: 'flash', what: 'just-typed', on: node.textContent });
        }
      }
    }
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['class'] });
}

// The recorder also follows the monitor, which is what shakes, and the farewell layer.
function openModule3(query, { random, course, locale, viewport } = {}) {
  return openModulePage(session.browser, new URL(`development/module3.html${query}`, session.site.url).href, {
    watchedIds: ['typing-monitor', 'farewell-layer'], initScripts: [recordKeysAndFlashes], random, course,
    contextOptions: { ...(locale ? { locale } : {}), ...(viewport ? { viewport } : {}) },
  });
}

/** Presses until the press takes effect (the page drops keys while a spoken chain runs). */
function pressUntil(page, press, took, what) {
  return repeatUntilTaken(page, press, took, what, 'key');
}

const typed = (page) => page.$$eval('#typing-output .typing-letter', (all) => all.map((span) => span.textContent).join(''));
const board = (page) => page.textContent('#typing-target-word');
const stripLabel = (page) => page.getAttribute('#module3-progress', 'aria-label');
const keySelector = (letter) => `.typing-key[data-char="${letter}"]`;
const lastKey = (page) => page.evaluate(() => window.__keys.at(-1));
const events = (page) => page.evaluate(() => window.__events);
// The lines an element's text is drawn on.
const lineCount = (page, selector) => page.$eval(selector, (element) => {
  const range = document.createRange();
  range.selectNodeContents(element);
  return new Set([...range.getClientRects()].map((box) => Math.round(box.top))).size;
});

/** A letter the word does not hold; `skip` letters are left out as well. */
function wrongLetter(word, skip = '') {
  return [...'zqxjkvwfyhmbpdgluncatesroi'].find((letter) => !word.includes(letter) && !skip.includes(letter));
}

/** A wrong key, pressed until the page took it (its key shakes). */
async function pressWrong(page, letter) {
  await pressUntil(page, async () => {
    await page.$eval(keySelector(letter), (key) => key.classList.remove('wrong-key'));
    await page.keyboard.press(letter);
  }, () => page.$eval(keySelector(letter), (key) => key.classList.contains('wrong-key')), `wrong ${letter}`);
}

/** Types the rest of the word (physical keys, or taps on the on-screen keys). */
async function typeRest(page, word, { tap = false } = {}) {
  for (let done = (await typed(page)).length; done < word.length; done = (await typed(page)).length) {
    const letter = word[done];
    await pressUntil(page, () => (tap ? page.locator(keySelector(letter)).click({ force: true }) : page.keyboard.press(letter)),
      async () => (await typed(page)).length > done, `${word}[${done}]`);
  }
}

/** The teacher's prompt begun after `from` has named its word; gives that word. */
async function promptEnded(page, log, from) {
  const prompt = await waitForPlay(log, TYPING_PROMPT, { from });
  const word = await log.waitFor(PLAY + 'audio/teacher/words_only/', { from: log.lines.indexOf(prompt), timeout: LONG_MS });
  return /words_only\/(.*)\.mp3\.$/.exec(word.text)[1];
}

/** Shakes of the monitor and rainbows, in order. */
function rewardsGiven(all) {
  return rewardsShown(all, 'typing-monitor');
}

// Where a restart of the program continues.
function storedPlace(page) {
  return page.evaluate(() => localStorage.getItem('veltanor.module.current.v1'));
}

function storedFlags(page) {
  return page.evaluate(() => [localStorage.getItem('veltanor.module3.section1.completed'),
    localStorage.getItem('veltanor.module3.completed')]);
}

describe('Module 3', { concurrency: true }, () => {
  test('copy section: the key rules, the words, the rewards, its flag and the memory section\'s start', async () => {
    const { context, page, log } = await openModule3('?depth=2');
    try {
      assert.equal(await page.$$eval('.typing-key[data-char]', (all) => all.map((key) => key.dataset.char).join('')),
        'qwertyuiopasdfghjklzxcvbnm');
      assert.equal(await page.$$eval('#module3-progress .module3-progress-led',
        (all) => all.filter((light) => getComputedStyle(light).display !== 'none').length), 2, 'only two lights drawn');
      assert.equal((await board(page)).length, 3);
      const shown = await board(page);
      await page.keyboard.press(shown[0]);
      await page.locator(keySelector(shown[0])).click({ force: true });
      assert.equal(await typed(page), '', 'nothing types before Start');
      assert.equal((await lastKey(page)).prevented, false, 'a key before Start keeps its default action');
      assert.equal(await page.$eval(keySelector(shown[0]), (key) => key.className), 'typing-key');

      let from = log.mark();
      await page.locator('#start-button').click({ force: true });
      const first = await promptEnded(page, log, from);
      const opening = played(log, from);
      assert.match(opening[0], /^audio\/teacher\/announcements\/(now-)?let-us-type-words\.mp3$/);
      assert.equal(opening[1], 'audio/sounds/score-bell.mp3');
      assert.match(opening[2], /^audio\/teacher\/typing\/(can-you-|please-|then-)?type-the[ -]word\.mp3$/);
      assert.deepEqual(opening.slice(3), [`audio/teacher/words_only/${first}.mp3`]);

      // The first wrong key shakes alone and leaves input open.
      const [w1, w2, w3] = [wrongLetter(first), wrongLetter(first, wrongLetter(first)),
        wrongLetter(first, wrongLetter(first) + wrongLetter(first, wrongLetter(first)))];
      from = log.mark();
      await pressWrong(page, w1);
      await pause(600);
      assert.deepEqual(played(log, from), [], 'a first wrong key draws no sound');
      for (const chord of ['Control', 'Alt', 'Meta']) {
        await page.keyboard.press(`${chord}+${first[0]}`);
        assert.equal((await lastKey(page)).prevented, false, `${chord} keeps the browser's action`);
      }
      await page.keyboard.press('Space');
      assert.equal((await lastKey(page)).prevented, true, 'the space bar is swallowed');
      await page.locator('.typing-space').click({ force: true });
      await page.keyboard.press('Enter');
      assert.equal((await lastKey(page)).prevented, false);
      assert.equal(await typed(page), '', 'modifiers, space and Enter type nothing');

      // The second wrong key in a row draws a reaction; keys during it are dropped; a third draws another.
      from = log.mark();
      await pressWrong(page, w2);
      await waitForPlay(log, REACTION, { from });
      await page.keyboard.press(first[0]);
      assert.equal(await typed(page), '', 'a key during the reaction is dropped');
      from = log.mark();
      await pressWrong(page, w3);
      await waitForPlay(log, REACTION, { from });

      // An upper-case key types lower case; the rest by taps on the on-screen keys.
      from = log.mark();
      const flashesFrom = (await events(page)).length;
      await pressUntil(page, () => page.keyboard.press(first[0].toUpperCase()), async () => (await typed(page)).length === 1, 'Shift');
      assert.equal(await typed(page), first[0]);
      const flashes = (await events(page)).slice(flashesFrom).filter((event) => event.kind === 'flash');
      assert.ok(flashes.some((event) => event.what === 'correct-key' && event.on === first[0]), 'the right key lights up');
      assert.ok(flashes.some((event) => event.what === 'just-typed' && event.on === first[0]), 'the typed letter bounces');
      await typeRest(page, first, { tap: true });
      await page.waitForFunction(() => document.querySelector('#module3-progress').getAttribute('aria-label') === '1 of 2 completed',
        null, { timeout: LONG_MS });
      const second = await promptEnded(page, log, from);
      const finishing = played(log, from);
      assert.deepEqual(finishing.slice(0, 5), [...first].map((letter) => `audio/learner/characters/${letter}.mp3`)
        .concat([`audio/learner/word-only/${first}.mp3`, `audio/teacher/words_only/${first}.mp3`]));
      assert.match(finishing[5], /^audio\/teacher\/praises\//);
      assert.match(finishing[6], /^audio\/teacher\/typing\//, 'no reward after the first of two');
      assert.equal(await typed(page), '', 'the next word starts on an empty monitor');

      from = log.mark();
      await typeRest(page, second);
      await waitForPlay(log, 'audio/teacher/typing/here-we-go.mp3', { from });
      assert.deepEqual(rewardsGiven(await events(page)), ['shake', 'shake over', 'rainbow', 'rainbow over']);
      assert.deepEqual(await storedFlags(page), ['1', null], 'the copy section\'s flag, before the memory section');
      assert.equal(await storedPlace(page), '{"module":3,"section":2}', 'a restart continues in the memory section');
      assert.ok(await page.evaluate(() => document.body.classList.contains('module3-section2')));
      assert.equal(await stripLabel(page), '0 of 2 completed');
      const memory = played(log, from);
      assert.deepEqual(memory.slice(-3), ['audio/teacher/announcements/look-at-the-words-and-remember.mp3',
        'audio/sounds/score-bell.mp3', 'audio/teacher/typing/here-we-go.mp3']);

      assert.deepEqual(log.pageErrors(), []);
    } finally {
      await context.close();
    }
  });

  test('memory section: "ahem", the restart, the word hidden at its first letter, its flag and the farewell', async () => {
    const { context, page, log } = await openModule3('?devSection=2&depth=2');
    try {
      let from = log.mark();
      await page.locator('#start-button').click({ force: true });
      // Memory section: "ahem" at one wrong key, a restart at the second.
      const m1 = await promptEnded(page, log, from);
      assert.equal(played(log, from)[0], 'audio/teacher/announcements/look-at-the-words-and-remember.mp3');
      const mw = wrongLetter(m1);
      from = log.mark();
      await pressWrong(page, mw);
      await waitForPlay(log, 'audio/teacher/snippets/ahem.mp3', { from });
      assert.equal(await board(page), m1, 'the word stays in view');
      from = log.mark();
      await pressWrong(page, mw);
      await waitForPlay(log, ENCOURAGEMENT, { from });
      const restart = played(log, from);
      assert.ok(restart.length === 1 || (restart.length === 2 && /snippets\/(giggle|giggle-no|laugh-mildly)\.mp3$/.test(restart[0])),
        `a restart: maybe a laugh, then an encouragement, no prompt: ${restart}`);
      assert.equal(await board(page), m1);
      await pressUntil(page, () => page.keyboard.press(m1[0]), async () => (await typed(page)).length === 1, 'first letter');
      assert.equal(await board(page), '', 'the word disappears at its first right letter');
      from = log.mark();
      await pressWrong(page, mw);
      await waitForPlay(log, 'audio/teacher/snippets/ahem.mp3', { from });
      await pressUntil(page, () => page.keyboard.press(m1[1]), async () => (await typed(page)).length === 2, 'second letter');
      from = log.mark();
      await pressWrong(page, mw);
      await waitForPlay(log, 'audio/teacher/snippets/ahem.mp3', { from });
      await pause(1200);
      assert.equal(await typed(page), m1.slice(0, 2), 'a right key between two wrong ones resets the count');
      assert.equal(log.find(ENCOURAGEMENT, { from }).length, 0);
      assert.equal(await board(page), '');

      from = log.mark();
      await typeRest(page, m1);
      const m2 = await promptEnded(page, log, from);
      await typeRest(page, m2);
      await page.waitForFunction(() => window.__events.some((event) => event.on === 'farewell-layer' && / show-waving/.test(event.value)),
        null, { timeout: LONG_MS });
      assert.deepEqual(await storedFlags(page), [null, '1'], 'only the memory section\'s flag');
      assert.equal(await storedPlace(page), '{"module":1,"section":1}', 'after the course a restart begins again at Module 1');
      assert.ok(await page.evaluate(() => document.body.classList.contains('module3-completed')));

      const all = await events(page);
      assert.deepEqual(rewardsGiven(all), ['shake', 'shake over', 'rainbow', 'rainbow over']);
      const at = (predicate) => all.find(predicate).t;
      const rewardsOver = all.filter((event) => event.what === 'vel-reward-rainbow' && event.kind === 'removed').at(-1).t;
      const black = at((event) => event.kind === 'added' && event.what === 'farewell-layer');
      const praise = at((event) => event.on === 'farewell-layer' && event.value.includes('show-praise'));
      const speech = at((event) => event.what === 'audio/teacher/announcements/farewell-praise.mp3');
      const waving = at((event) => event.on === 'farewell-layer' && event.value.includes('show-waving'));
      for (const [label, gap, nominal] of [['black', black - rewardsOver, 3000], ['praise picture', praise - black, 3100],
        ['speech', speech - praise, 1100], ['waving picture', waving - speech, 22500]]) {
        assert.ok(gap >= nominal - 50 && gap <= nominal + 2000, `${label}: ${gap} ms after the step before, not ${nominal}`);
      }
      assert.deepEqual(await page.$$eval('.farewell-message p', (all) => all.map((p) => p.textContent)), [
        'thank you for learning with vel tanor!',
        'we are constantly working to improve vel tanor and introduce new words, activities, and learning opportunities.',
        'we hope you enjoyed learning with us.', 'see you again soon!']);
      assert.deepEqual([await page.textContent('#farewell-home'), await lineCount(page, '#farewell-home')], ['home', 1]);
      const beforeKeys = await typed(page);
      await page.keyboard.press('a');
      assert.equal((await lastKey(page)).prevented, false, 'no key input after the farewell');
      assert.equal(await typed(page), beforeKeys);
      await pause(1200);
      await page.locator('#farewell-home').click();
      await page.waitForURL(/\/development\/index\.html$/, { waitUntil: 'commit' });
      assert.deepEqual(log.pageErrors(), []);
    } finally {
      await context.close();
    }
  });

  test('memory section from the menu, in Thai: its introduction at once, the farewell\'s texts and button in Thai', async () => {
    const { context, page, log } = await openModule3('?devSection=2&depth=1', { locale: 'th-TH' });
    try {
      assert.ok(await page.evaluate(() => document.body.classList.contains('module3-section2')));
      await page.locator('#start-button').click({ force: true });
      const word = await promptEnded(page, log, 0);
      assert.equal(played(log)[0], 'audio/teacher/announcements/look-at-the-words-and-remember.mp3');
      const engineTime = (line) => Number(/\+(\d+) ms\]/.exec(line.text)[1]);
      const introductionGap = engineTime(log.find(PLAY)[0]) - engineTime(log.find('READY;')[0]);
      assert.ok(introductionGap < 400, `the introduction follows the preload at once, not after a pause: ${introductionGap} ms`);
      await typeRest(page, word);
      await page.waitForSelector('#farewell-layer', { state: 'attached', timeout: LONG_MS });
      assert.deepEqual(rewardsGiven(await events(page)), ['shake', 'shake over', 'rainbow', 'rainbow over'],
        'one word of one: a shake and then a rainbow');
      assert.deepEqual(await storedFlags(page), [null, '1']);
      assert.deepEqual(await page.$$eval('.farewell-message p', (all) => all.map((p) => p.textContent)), [
        'ขอบคุณที่เรียนรู้ไปกับเวลทานอร์!',
        'เรากำลังพัฒนาเวลทานอร์อย่างต่อเนื่อง เพื่อเพิ่มคำศัพท์ กิจกรรม และโอกาสในการเรียนรู้ใหม่ ๆ',
        'หวังว่าคุณจะสนุกกับการเรียนรู้ไปกับเรา', 'แล้วพบกันใหม่นะ!']);
      assert.equal(await page.textContent('#farewell-home'), 'หน้าหลัก');
      await page.evaluate(() => document.fonts.ready);
      assert.equal(await lineCount(page, '#farewell-home'), 1, 'the home button\'s word on one line');
      for (const selector of ['.farewell-message p', '#farewell-home']) await assertThaiFromOwnFace(page, selector);
    } finally {
      await context.close();
    }
  });

  // The waving picture is contained in the window: in a wide one the
  // message stays on the picture, 5 % of its width in from its sides. Its
  // box holds the whole message without scrolling in every window from the
  // short ones to the tall, the program's own included.
  const FAREWELL_WINDOWS = [[800, 600], [1280, 560], [1024, 480], [640, 480], [1000, 500], [1280, 720], [396, 704],
    [360, 640], [320, 568], [1366, 768], [1920, 1080]];
  for (const locale of ['en-GB', 'th-TH']) {
    test(`the farewell's message lies on its picture and needs no scrolling, ${locale}`, async () => {
      const { context, page, log } = await openModule3('?devSection=2&depth=1', { locale });
      try {
        await page.locator('#start-button').click({ force: true });
        await typeRest(page, await promptEnded(page, log, 0));
        await page.waitForSelector('#farewell-layer .farewell-message', { state: 'attached', timeout: LONG_MS });
        const seen = [];
        for (const [width, height] of FAREWELL_WINDOWS) {
          await page.setViewportSize({ width, height });
          const box = await page.$eval('.farewell-message', async (message) => {
            await document.fonts.load(getComputedStyle(message).font, message.textContent);
            await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
            const rect = message.getBoundingClientRect();
            return { left: rect.left, right: rect.right, hidden: message.scrollHeight - message.clientHeight };
          });
          const pictureWidth = Math.min(width, height * 9 / 16);
          const pictureLeft = (width - pictureWidth) / 2;
          seen.push({
            window: `${width} x ${height}`,
            onPicture: Math.abs(box.left - (pictureLeft + 0.05 * pictureWidth)) < 1 && Math.abs(box.right - (pictureLeft + 0.95 * pictureWidth)) < 1,
            hiddenPx: box.hidden,
          });
        }
        assert.deepEqual(seen, FAREWELL_WINDOWS.map(([width, height]) => ({ window: `${width} x ${height}`, onPicture: true, hiddenPx: 0 })));
      } finally {
        await context.close();
      }
    });
  }

  // The course menu's button sits in the sheet's top left corner: what the
  // classroom picture draws there would be hidden, so there is only wall.
  for (const [width, height] of [[1280, 720], [396, 704]]) {
    test(`the menu button covers only the classroom's bare wall in a ${width} x ${height} window`, async () => {
      const { context, page } = await openModule3('', { viewport: { width, height } });
      try {
        await page.waitForSelector('.course-menu-button');
        const covered = await page.evaluate(async () => {
          const sheet = document.getElementById('app-canvas');
          const address = /url\("?(.*?)"?\)/.exec(getComputedStyle(sheet).backgroundImage)[1];
          const picture = await createImageBitmap(await (await fetch(address)).blob());
          const canvas = new OffscreenCanvas(picture.width, picture.height);
          const drawing = canvas.getContext('2d');
          drawing.drawImage(picture, 0, 0);
          // The picture is stretched over the whole sheet.
          const sheetBox = sheet.getBoundingClientRect();
          const box = document.querySelector('.course-menu-button').getBoundingClientRect();
          const scale = picture.width / sheetBox.width;
          const left = Math.floor((box.left - sheetBox.left) * scale);
          const top = Math.floor((box.top - sheetBox.top) * scale);
          const { data } = drawing.getImageData(left, top, Math.ceil(box.width * scale), Math.ceil(box.height * scale));
          const wall = [0xef, 0xe6, 0xd6];
          let differing = 0;
          for (let i = 0; i < data.length; i += 4) {
            if (Math.abs(data[i] - wall[0]) + Math.abs(data[i + 1] - wall[1]) + Math.abs(data[i + 2] - wall[2]) > 24) differing += 1;
          }
          return { differing, pixels: data.length / 4 };
        });
        assert.ok(covered.pixels > 0);
        assert.equal(covered.differing, 0, `${covered.differing} of ${covered.pixels} pixels under the button are not wall`);
      } finally {
        await context.close();
      }
    });
  }

  test('"yo-yo" types its hyphen by itself; developer jumps leave the flags unwritten', async () => {
    const fixed = 0.75;
    const depth = buildOrder(WORD_POOL, () => fixed).indexOf('yo-yo') + 1;
    const { context, page, log } = await openModule3('', { random: fixed, course: courseStub({ depth, ending: true }) });
    try {
      await page.locator('#start-button').click({ force: true });
      assert.equal(await promptEnded(page, log, 0), 'yo-yo');
      assert.equal(await stripLabel(page), `${depth - 1} of ${depth} completed`, 'the earlier lights are lit');
      const from = log.mark();
      await pressUntil(page, () => page.keyboard.press('y'), async () => (await typed(page)).length === 1, 'y');
      await pressUntil(page, () => page.keyboard.press('o'), async () => (await typed(page)).length >= 2, 'o');
      await page.waitForFunction(() => document.querySelectorAll('#typing-output .typing-letter').length === 3);
      assert.equal(await typed(page), 'yo-', 'the hyphen follows the first o by itself');
      await typeRest(page, 'yo-yo');
      await waitForPlay(log, 'audio/teacher/typing/here-we-go.mp3', { from });
      const clips = played(log, from);
      assert.deepEqual(clips.slice(0, 6), ['y', 'o', 'y', 'o'].map((letter) => `audio/learner/characters/${letter}.mp3`)
        .concat(['audio/learner/word-only/yo-yo.mp3', 'audio/teacher/words_only/yo-yo.mp3']));
      assert.deepEqual(await storedFlags(page), [null, null]);
    } finally {
      await context.close();
    }
  });
  test('without Web Audio the Start tap shows the engine\'s message, and the start button stays hidden', async () => {
    const { context, page } = await openPage(session.browser);
    page.setDefaultTimeout(LONG_MS);
    try {
      await page.addInitScript(() => { delete window.AudioContext; delete window.webkitAudioContext; });
      await page.goto(new URL('development/module3.html', session.site.url).href);
      await page.locator('#start-button').click({ force: true });
      await page.waitForSelector('#error', { state: 'visible' });
      assert.equal(await page.textContent('#error'), 'Web Audio API is not supported in this environment.');
      assert.equal(await page.isVisible('#start-button'), false);
    } finally {
      await context.close();
    }
  });
});
