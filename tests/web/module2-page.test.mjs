// Module 2 in Chromium through the development server, with the real audio
// engine, rewards and recordings. The scenarios run side by side (audio plays
// in real time); depth and devStart keep each one to a few words.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import {
  useSiteAndBrowser, openPage, openModulePage, LONG_MS, PLAY, courseStub, pause, played, waitForPlay,
  repeatUntilTaken, rewardsShown,
} from './support/index.mjs';

const require = createRequire(import.meta.url);
const { READ_WORD_POOL, buildReadingOrder } = require('../../www/development/js/module2.js');

const session = useSiteAndBrowser();

// The recorder also follows the word builder, which is what shakes.
function openModule2(query, { random, course } = {}) {
  return openModulePage(session.browser, new URL(`development/module2.html${query}`, session.site.url).href,
    { watchedIds: ['word-builder'], random, course });
}

async function tiles(page) {
  return page.$$eval('#choice-area .choice', (all) => all.map((tile) => ({
    char: tile.dataset.char, used: tile.classList.contains('used'), wrong: tile.classList.contains('wrong'),
  })));
}

/** A real mouse tap on a tile: the first (or last) not yet used that carries the letter, or any other letter. */
async function tapTile(page, { letter, notLetter, last = false }) {
  const all = await tiles(page);
  const candidates = all.map((tile, i) => ({ ...tile, i }))
    .filter((tile) => !tile.used && (letter ? tile.char === letter : !notLetter.includes(tile.char)));
  const chosen = last ? candidates.at(-1) : candidates[0];
  assert.ok(chosen, `no free tile for ${letter || `anything but ${notLetter}`}`);
  await page.locator('#choice-area .choice').nth(chosen.i).click({ force: true });
  return chosen.i;
}

function currentWord(page) {
  return page.getAttribute('#object-image', 'alt');
}

function displayOf(page, selector) {
  return page.$eval(selector, (element) => getComputedStyle(element).display);
}

function stripLabel(page, id = '#module2-reading-progress') {
  return page.getAttribute(id, 'aria-label');
}

/** Taps the word's letters in order (the last of equal tiles first when asked) and waits for each landing. */
async function buildWord(page, log, word, { lastOfEqual = false } = {}) {
  const tapped = [];
  let lastTapFrom = 0;
  for (let i = 0; i < word.length; i += 1) {
    const from = log.mark();
    lastTapFrom = from;
    let index;
    await tapUntil(page, async () => { index = await tapTile(page, { letter: word[i], last: lastOfEqual }); },
      () => log.find(PLAY + `audio/learner/characters/${word[i]}.mp3.`, { from }).length > 0, `${word}[${i}]`);
    tapped.push(index);
    if (i < word.length - 1) {
      await page.waitForFunction((slot) => document.querySelectorAll('.target-slot')[slot].querySelector('img'), i,
        { timeout: LONG_MS });
    }
  }
  return { tapped, lastTapFrom };
}

/** Taps until the tap takes effect (the page refuses taps while a spoken chain still runs). */
function tapUntil(page, tap, took, what) {
  return repeatUntilTaken(page, tap, took, what, 'tap');
}

/** Waits until `source` has started `count` times since `from`. */
async function waitForPlays(log, source, count, { from = 0, timeout = LONG_MS } = {}) {
  const deadline = Date.now() + timeout;
  while (log.find(PLAY + source + '.', { from }).length < count) {
    if (Date.now() > deadline) throw new Error(`${source} did not play ${count} times:\n${played(log, from).join('\n')}`);
    await pause(100);
  }
}

/** The teacher's spelling presentation of the current word has ended. */
async function presentationEnded(page, log, prompt, from) {
  const promptLine = await waitForPlay(log, `audio/teacher/spell/${prompt}.mp3`, { from });
  const word = await currentWord(page);
  // Counted from the prompt: the demonstration before it says "cat" twice too.
  await waitForPlays(log, `audio/teacher/words_only/${word}.mp3`, 2, { from: log.lines.indexOf(promptLine) });
  await pause(1500);
  return word;
}

function letterSounds(folder, word) {
  return [...word].map((letter) => `audio/${folder}/characters/${letter}.mp3`);
}

/** Shakes of the word builder and rainbows, in order. */
function rewardsGiven(events) {
  return rewardsShown(events, 'word-builder');
}

/** Waits for the end of a reading prompt begun after `from`; gives the word it named. */
async function readingPromptEnded(log, from) {
  const prompt = await log.waitFor(/Playback started \(wait\): audio\/teacher\/prompts\/read\/(?!this-is-the-word)/,
    { from, timeout: LONG_MS });
  const word = await log.waitFor(PLAY + 'audio/teacher/words_only/', { from: log.lines.indexOf(prompt) });
  return /words_only\/(.*)\.mp3\.$/.exec(word.text)[1];
}

function readingChoices(page) {
  return page.$$eval('.read-choice', (all) => all.map((button) => button.dataset.word));
}

// A repeated tap may find the round already over and its buttons gone: that
// tap is simply lost, and the caller's check decides whether the first took.
function tapWord(page, word) {
  return page.locator(`.read-choice[data-word="${word}"]`).click({ force: true, timeout: 3000 }).catch(() => {});
}

// What Module 2 stores at the end of its sections, for the landing page.
function sectionRecords(page) {
  return page.evaluate(() => ({
    built: localStorage.getItem('veltanor.module2.progress.v1'),
    completed: localStorage.getItem('veltanor.module2.completed'),
  }));
}

function confirmationLetters(page) {
  return page.$$eval('#reading-presentation-word .reading-presentation-letter', (all) =>
    all.map((span) => (span.querySelector('img') ? span.querySelector('img').alt : `text:${span.textContent}`)));
}

describe('Module 2', { concurrency: true }, () => {
  test('build words: taps refused until the child\'s turn, wrong tiles shake silently, prompts by position', async () => {
    const { context, page, log } = await openModule2('?depth=3');
    try {
      assert.equal(await displayOf(page, '#module2-reading-progress'), 'none', 'strip hidden before Start');
      assert.equal(await currentWord(page), 'cat', 'the preview shows the demonstration word');
      await tapTile(page, { letter: 'c' });
      await tapTile(page, { notLetter: 'c' });
      assert.ok((await tiles(page)).every((tile) => !tile.used && !tile.wrong), 'the preview cannot be tapped');

      const started = log.mark();
      await page.locator('#start-button').click({ force: true });
      assert.equal(await stripLabel(page), '0 of 3 completed');
      await log.waitFor(PLAY + 'audio/teacher/announcements/', { from: started, timeout: LONG_MS });
      await tapTile(page, { notLetter: 'c' });
      await tapTile(page, { letter: 'c' });
      await waitForPlay(log, 'audio/teacher/words_only/cat.mp3', { from: started });
      await tapTile(page, { notLetter: 'cat' });
      await tapTile(page, { letter: 'a' });
      await waitForPlay(log, 'audio/teacher/prompts/now-you-do-it.mp3', { from: started });
      assert.equal(await page.$$eval('.target-slot img', (all) => all.map((img) => img.alt).join('')), 'cat',
        'the teacher has placed c, a and t');
      await waitForPlay(log, 'audio/teacher/spell/can-you-spell.mp3', { from: started });
      const first = await currentWord(page);
      await tapTile(page, { notLetter: first[0] });
      await tapTile(page, { letter: first[0] });
      await presentationEnded(page, log, 'can-you-spell', started);
      assert.ok((await tiles(page)).every((tile) => !tile.used && !tile.wrong), 'no tap worked before the child\'s turn');

      const opening = played(log, started);
      assert.match(opening[0], /announcements\/(lets-have-some-fun-with-words-shall-we|this-time-we-will-build-some-words)\.mp3$/);
      assert.deepEqual(opening.slice(1), [
        'audio/sounds/score-bell.mp3', 'audio/teacher/announcements/pay-attention-this-is-what-you-must-do.mp3',
        'audio/sounds/score-bell.mp3',
        'audio/teacher/words_only/cat.mp3', ...letterSounds('teacher', 'cat'), ...letterSounds('teacher', 'cat'),
        'audio/teacher/words_only/cat.mp3', 'audio/teacher/prompts/now-you-do-it.mp3',
        'audio/teacher/spell/can-you-spell.mp3', `audio/teacher/words_only/${first}.mp3`,
        ...letterSounds('teacher', first), `audio/teacher/words_only/${first}.mp3`,
      ], 'opening, demonstration and first presentation, with no child\'s letter from the taps');
      assert.equal(first.length, 3, `the first word is a 3-letter word: ${first}`);

      const letters = (await tiles(page)).map((tile) => tile.char);
      assert.ok(letters.length >= 6 && letters.length <= 9, `tiles of a 3-letter word: ${letters}`);
      const distractors = [...letters];
      for (const letter of first) distractors.splice(distractors.indexOf(letter), 1);
      assert.equal(distractors.length, letters.length - 3, `${first} has a tile for each letter: ${letters}`);
      assert.ok(distractors.every((letter) => !first.includes(letter)), `a distractor occurs in ${first}: ${letters}`);

      let from = log.mark();
      let wrongIndex;
      await tapUntil(page, async () => { wrongIndex = await tapTile(page, { notLetter: first[0] }); },
        async () => (await tiles(page))[wrongIndex].wrong, 'a wrong tile');
      await pause(700);
      assert.deepEqual(played(log, from), [], 'a wrong tile shakes and plays nothing');

      for (const [position, prompt] of [[1, 'now-can-you-spell'], [2, 'then-spell']]) {
        const word = await currentWord(page);
        const { lastTapFrom } = await buildWord(page, log, word);
        assert.equal(await stripLabel(page), `${position} of 3 completed`, 'the light turns on at the last tap');
        const next = await presentationEnded(page, log, prompt, lastTapFrom);
        const finished = played(log, lastTapFrom);
        assert.deepEqual(finished.slice(0, 3), [`audio/learner/characters/${word.at(-1)}.mp3`,
          `audio/learner/word-only/${word}.mp3`, `audio/teacher/words_only/${word}.mp3`]);
        assert.match(finished[3], /^audio\/teacher\/praises\//);
        assert.equal(finished[4], `audio/teacher/spell/${prompt}.mp3`, `no reward after word ${position}`);
        assert.equal(next.length, 3);
      }

      const third = await currentWord(page);
      assert.deepEqual(await sectionRecords(page), { built: null, completed: null }, 'nothing stored before the last word');
      from = log.mark();
      await buildWord(page, log, third);
      await waitForPlay(log, 'audio/teacher/announcements/let-us-read-words.mp3', { from, timeout: LONG_MS });
      assert.deepEqual(await sectionRecords(page), { built: '{"section":2}', completed: null },
        'the built words are recorded for a restart to continue with reading');
      assert.deepEqual(rewardsGiven(await page.evaluate(() => window.__events)),
        ['shake', 'shake over', 'rainbow', 'rainbow over'], 'the last word: a shake, then a rainbow');
      assert.ok(await page.evaluate(() => document.body.classList.contains('module2-section2')));
      assert.equal(await stripLabel(page), '0 of 3 completed', 'reading starts from all unlit');
      assert.deepEqual(log.pageErrors(), []);
    } finally {
      await context.close();
    }
  });
  for (const { start, label, rewards } of [
    { start: 4, label: 'the 5th word gives the shake alone', rewards: ['shake', 'shake over'] },
    { start: 14, label: 'the 15th word gives the rainbow alone', rewards: ['rainbow', 'rainbow over'] },
  ]) {
    test(`milestones: ${label}`, async () => {
      const { context, page, log } = await openModule2(`?devStart=${start}`);
      try {
        await page.locator('#start-button').click({ force: true });
        assert.equal(await stripLabel(page), `${start} of 18 completed`, 'devStart lights the words before it');
        const word = await presentationEnded(page, log, 'then-spell', 0);
        assert.equal(word.length, start < 9 ? 3 : 5, word);
        const { lastTapFrom } = await buildWord(page, log, word);
        await waitForPlay(log, 'audio/teacher/spell/then-spell.mp3', { from: lastTapFrom, timeout: LONG_MS });
        assert.deepEqual(rewardsGiven(await page.evaluate(() => window.__events)), rewards);
      } finally {
        await context.close();
      }
    });
  }

  test('a tile shaken earlier bounces when it is the right letter, under the resting pointer', async () => {
    const { context, page, log } = await openModule2('?devStart=4');
    try {
      await page.locator('#start-button').click({ force: true });
      const word = await presentationEnded(page, log, 'then-spell', 0);
      assert.notEqual(word[1], word[0], word);
      const index = (await tiles(page)).findIndex((tile) => tile.char === word[1]);
      const tile = page.locator('#choice-area .choice').nth(index);
      await tapUntil(page, () => tile.click({ force: true }), async () => (await tiles(page))[index].wrong, 'the early tap');
      let from = log.mark();
      await tapUntil(page, () => tapTile(page, { letter: word[0] }),
        () => log.find(PLAY + `audio/learner/characters/${word[0]}.mp3.`, { from }).length > 0, 'the first letter');
      await page.waitForFunction(() => document.querySelector('.target-slot img'), null, { timeout: LONG_MS });
      const bounce = page.waitForFunction((i) => {
        const element = document.querySelectorAll('#choice-area .choice')[i];
        return element.classList.contains('selected-bounce') &&
          { wrong: element.classList.contains('wrong'), hovered: element.matches(':hover'), animation: getComputedStyle(element).animationName };
      }, index, { polling: 'raf', timeout: LONG_MS });
      from = log.mark();
      await tapUntil(page, () => tile.click({ force: true }),
        () => log.find(PLAY + `audio/learner/characters/${word[1]}.mp3.`, { from }).length > 0, 'the same tile, now right');
      assert.deepEqual(await (await bounce).jsonValue(), { wrong: true, hovered: true, animation: 'vel-bounce' });
    } finally {
      await context.close();
    }
  });

  test('umbrella is the 18th word: either l tile fills either slot, then a shake, a rainbow and reading', async () => {
    const { context, page, log } = await openModule2('?devStart=17');
    try {
      await page.locator('#start-button').click({ force: true });
      assert.equal(await stripLabel(page), '17 of 18 completed');
      const word = await presentationEnded(page, log, 'then-spell', 0);
      assert.equal(word, 'umbrella');
      const letters = (await tiles(page)).map((tile) => tile.char);
      assert.ok(letters.length === 11 || letters.length === 12, `${letters.length} tiles`);
      assert.ok(letters.filter((letter) => !'umbrella'.includes(letter)).length === letters.length - 8);
      const { tapped, lastTapFrom } = await buildWord(page, log, word, { lastOfEqual: true });
      assert.ok(tapped[5] > tapped[6], 'the later l tile went into the first l slot');
      await waitForPlay(log, 'audio/teacher/announcements/let-us-read-words.mp3', { from: lastTapFrom, timeout: LONG_MS });
      assert.equal(await page.$$eval('.target-slot img', (all) => all.map((img) => img.alt).join('')), 'umbrella');
      assert.deepEqual(rewardsGiven(await page.evaluate(() => window.__events)),
        ['shake', 'shake over', 'rainbow', 'rainbow over']);
      assert.equal(await stripLabel(page), '0 of 26 completed', 'reading counts 26 from all unlit');
      assert.equal(await page.$$eval('.module2-progress-led.is-active', (all) => all.length), 0);
    } finally {
      await context.close();
    }
  });

  test('reading: four words of one phase, a wrong word corrected, the right one confirmed, then Module 3', async () => {
    const { context, page, log } = await openModule2('?devSection=2&depth=2');
    try {
      assert.ok(await page.evaluate(() => document.body.classList.contains('module2-section2')));
      for (const hidden of ['#presentation', '#target-area', '#choice-area']) assert.equal(await displayOf(page, hidden), 'none');
      for (const shown of ['#reading-choices', '#reading-target-area', '#module2-reading-progress']) {
        assert.notEqual(await displayOf(page, shown), 'none', shown);
      }
      const started = log.mark();
      await page.locator('#start-button').click({ force: true });
      assert.equal(await stripLabel(page), '0 of 2 completed');
      await page.waitForSelector('.read-choice');
      await page.locator('.read-choice').first().click({ force: true });
      const target = await readingPromptEnded(log, started);
      const opening = played(log, started);
      assert.deepEqual(opening.slice(0, 2), ['audio/teacher/announcements/let-us-read-words.mp3', 'audio/sounds/score-bell.mp3']);
      assert.match(opening[2], /^audio\/teacher\/prompts\/read\/(can-you-|lets-|now-|please-|then-)?read-the-word\.mp3$/);
      assert.deepEqual(opening.slice(3).filter((clip) => clip !== 'audio/teacher/snippets/for-me.mp3'),
        [`audio/teacher/words_only/${target}.mp3`], 'a tap during the opening did nothing');
      assert.equal(await page.$$eval('.read-wrong', (all) => all.length), 0);

      const choices = await readingChoices(page);
      assert.equal(new Set(choices).size, 4);
      assert.ok(choices.includes(target) && choices.every((word) => word.length === 3), `${target}: ${choices}`);

      const wrong = choices.find((word) => word !== target);
      let from = log.mark();
      await tapUntil(page, () => tapWord(page, wrong),
        () => page.$eval(`.read-choice[data-word="${wrong}"]`, (button) => button.classList.contains('read-wrong')), 'a wrong word');
      await waitForPlay(log, `audio/teacher/words_only/${target}.mp3`, { from });
      // The prompt's optional "for me" tag may still start after the mark.
      assert.deepEqual(played(log, from).filter((clip) => clip !== 'audio/teacher/snippets/for-me.mp3'),
        ['audio/teacher/response-particles/read/no-this-is-not-the-word.mp3', `audio/teacher/words_only/${target}.mp3`]);
      await pause(900);
      assert.deepEqual(await readingChoices(page), choices, 'the same four buttons stay');

      from = log.mark();
      await tapUntil(page, () => tapWord(page, target), async () => (await stripLabel(page)) === '1 of 2 completed', 'the target');
      const other = choices.find((word) => word !== target && word !== wrong);
      await pause(300);
      await tapWord(page, other);
      const confirmed = await waitForPlay(log, 'audio/teacher/prompts/read/this-is-the-word.mp3', { from });
      await log.waitFor(PLAY + `audio/teacher/words_only/${target}.mp3`, { from: log.lines.indexOf(confirmed) });
      const answer = played(log, from);
      assert.deepEqual(answer.slice(0, 2), ['audio/learner/read/this-is-the-word.mp3', `audio/learner/word-only/${target}.mp3`]);
      assert.match(answer[2], /^audio\/teacher\/praises\//);
      assert.deepEqual(answer.slice(3, 5), ['audio/teacher/prompts/read/this-is-the-word.mp3', `audio/teacher/words_only/${target}.mp3`]);
      assert.equal(await page.textContent('#reading-target-box'), target);
      assert.ok(await page.$eval('#reading-target-box', (box) => box.classList.contains('filled')));
      assert.ok(await page.$eval('#reading-presentation', (board) => board.classList.contains('visible')));
      assert.deepEqual(await confirmationLetters(page), [...target]);
      assert.ok(!(await page.$eval(`.read-choice[data-word="${other}"]`, (button) => button.classList.contains('read-wrong'))),
        'a tap during the answer does nothing');

      const second = await readingPromptEnded(log, from);
      const secondChoices = await readingChoices(page);
      assert.ok(secondChoices.includes(second) && !secondChoices.includes(target), `${second} after ${target}: ${secondChoices}`);
      assert.ok(secondChoices.every((word) => word.length === 3));
      assert.equal(await page.textContent('#reading-target-box'), '', 'a new round clears the answer box');
      await tapUntil(page, () => tapWord(page, second), async () => (await stripLabel(page)) === '2 of 2 completed', 'the second target');
      await page.waitForFunction(() => window.__events.some((event) => event.what === 'vel-reward-rainbow' && event.kind === 'removed'),
        null, { timeout: LONG_MS });
      assert.deepEqual(rewardsGiven(await page.evaluate(() => window.__events)), ['shake', 'shake over', 'rainbow', 'rainbow over']);
      await page.waitForURL(/\/development\/module3\.html$/, { waitUntil: 'commit' });
      assert.equal(new URL(page.url()).search, '', 'the hand-over carries no parameter');
      await page.waitForLoadState('domcontentloaded');
      assert.deepEqual(await sectionRecords(page), { built: null, completed: '1' }, 'the finished module is recorded');
      assert.equal(await page.evaluate(() => localStorage.getItem('veltanor.module.current.v1')), '{"module":3,"section":1}',
        'a restart continues in Module 3');
    } finally {
      await context.close();
    }
  });

  test('reading "yo-yo": the teacher\'s "for me" tag, and the confirmation shows its hyphen', async () => {
    const always = 0.1; // below 0.38: the tag always follows
    const depth = buildReadingOrder(READ_WORD_POOL, () => always).indexOf('yo-yo') + 1;
    const { context, page, log } = await openModule2('?devSection=2', {
      random: always, course: courseStub({ depth, ending: true }),
    });
    try {
      await page.locator('#start-button').click({ force: true });
      assert.equal(await readingPromptEnded(log, 0), 'yo-yo');
      await waitForPlay(log, 'audio/teacher/snippets/for-me.mp3');
      const prompt = played(log).slice(-3);
      assert.deepEqual(prompt.slice(1), ['audio/teacher/words_only/yo-yo.mp3', 'audio/teacher/snippets/for-me.mp3']);
      const choices = await readingChoices(page);
      assert.ok(choices.includes('yo-yo') && choices.every((word) => Math.min(word.length, 5) === 5), `${choices}`);
      const from = log.mark();
      await tapUntil(page, () => tapWord(page, 'yo-yo'), async () => (await stripLabel(page)) !== `${depth - 1} of ${depth} completed`, 'yo-yo');
      await waitForPlay(log, 'audio/teacher/prompts/read/this-is-the-word.mp3', { from });
      assert.deepEqual(await confirmationLetters(page), ['y', 'o', 'text:-', 'y', 'o']);
      assert.equal(await page.textContent('#reading-target-box'), 'yo-yo');
      assert.deepEqual(played(log, from).slice(0, 2), ['audio/learner/read/this-is-the-word.mp3', 'audio/learner/word-only/yo-yo.mp3']);
    } finally {
      await context.close();
    }
  });

  test('devSection 3 opens reading as well, with no build-words element in view', async () => {
    const { context, page } = await openModule2('?devSection=3');
    try {
      assert.ok(await page.evaluate(() => document.body.classList.contains('module2-section2')));
      for (const hidden of ['#presentation', '#target-area', '#choice-area']) assert.equal(await displayOf(page, hidden), 'none');
      assert.equal(await displayOf(page, '#reading-choices'), 'grid');
      assert.equal(await page.$$eval('.choice', (all) => all.length), 0, 'no tiles are drawn on a reading visit');
    } finally {
      await context.close();
    }
  });
  test('without Web Audio the Start tap shows the engine\'s message on the error line', async () => {
    for (const query of ['', '?devSection=2']) {
      const opened = await openPage(session.browser);
      const { context, page } = opened;
      page.setDefaultTimeout(LONG_MS);
      try {
        await page.addInitScript(() => { delete window.AudioContext; delete window.webkitAudioContext; });
        await page.goto(new URL(`development/module2.html${query}`, session.site.url).href);
        assert.equal(await page.isVisible('#error'), false);
        await page.locator('#start-button').click({ force: true });
        await page.waitForSelector('#error', { state: 'visible' });
        assert.equal(await page.textContent('#error'), 'Web Audio API is not supported in this environment.', query);
      } finally {
        await context.close();
      }
    }
  });
});
