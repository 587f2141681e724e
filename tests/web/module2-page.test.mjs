// Module 2 in Chromium through the development server, with the real audio
// engine, rewards and recordings. The scenarios run side by side (audio plays
// in real time); depth and devStart keep each one to a few words.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { startSite, launchBrowser, openPage } from './support/index.mjs';

const require = createRequire(import.meta.url);
const { READ_WORD_POOL } = require('../../www/development/js/module2.js');

const LONG_MS = 30000;
const PLAY = 'Playback started (wait): ';

let site;
let browser;
before(async () => { site = await startSite(); browser = await launchBrowser(); });
after(async () => { await browser?.close(); await site?.close(); });

// Runs in the page before its scripts: keeps the time of every playback start
// and of the reward and section changes.
function installRecorder() {
  const events = [];
  window.__events = events;
  const now = () => Math.round(performance.now());
  const log = console.log;
  console.log = function (...args) {
    const started = /Playback started[^:]*: (.*)\.$/.exec(args.join(' '));
    if (started) events.push({ t: now(), kind: 'play', what: started[1] });
    return log.apply(console, args);
  };
  new MutationObserver((records) => {
    for (const record of records) {
      const target = record.target;
      if (record.type === 'attributes' && (target === document.body || target.id === 'word-builder')) {
        events.push({ t: now(), kind: 'class', on: target.id || 'body', value: target.className });
      }
      if (target !== document.body) continue;
      for (const node of record.addedNodes) if (node.nodeType === 1) events.push({ t: now(), kind: 'added', what: node.className });
      for (const node of record.removedNodes) if (node.nodeType === 1) events.push({ t: now(), kind: 'removed', what: node.className });
    }
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['class'] });
}

async function openModule2(query, { random, course } = {}) {
  const opened = await openPage(browser);
  const { page } = opened;
  await page.addInitScript(installRecorder);
  if (random !== undefined) await page.addInitScript((value) => { Math.random = () => value; }, random);
  if (course) {
    await page.route('**/js/course.js', (route) => route.fulfill({ contentType: 'text/javascript', body: course }));
  }
  await page.goto(new URL(`development/module2.html${query}`, site.url).href);
  return opened;
}

function played(log, from = 0) {
  return log.find(PLAY, { from }).map((line) => line.text.slice(line.text.indexOf(PLAY) + PLAY.length, -1));
}

function waitForPlay(log, source, { from = 0, timeout = LONG_MS } = {}) {
  return log.waitFor(PLAY + source + '.', { from, timeout });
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
  for (let i = 0; i < word.length; i += 1) {
    const from = log.mark();
    const index = await tapTile(page, { letter: word[i], last: lastOfEqual });
    tapped.push(index);
    if (i === word.length - 1) return { tapped, lastTapFrom: from };
    await waitForPlay(log, `audio/learner/characters/${word[i]}.mp3`, { from });
    await page.waitForFunction((slot) => document.querySelectorAll('.target-slot')[slot].querySelector('img'), i);
  }
  return { tapped };
}

function pause(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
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
  await waitForPlay(log, `audio/teacher/spell/${prompt}.mp3`, { from });
  const word = await currentWord(page);
  await waitForPlays(log, `audio/teacher/words_only/${word}.mp3`, 2, { from });
  await pause(1500);
  return word;
}

function letterSounds(folder, word) {
  return [...word].map((letter) => `audio/${folder}/characters/${letter}.mp3`);
}

/** Shakes of the activity and rainbows, in order. */
function rewardsGiven(events) {
  return events.flatMap((event) => {
    if (event.kind === 'class' && event.on === 'word-builder') return [event.value.includes('vel-reward-shake') ? 'shake' : 'shake over'];
    if (event.what === 'vel-reward-rainbow') return [event.kind === 'added' ? 'rainbow' : 'rainbow over'];
    return [];
  });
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
      const wrongIndex = await tapTile(page, { notLetter: first[0] });
      await pause(700);
      assert.ok((await tiles(page))[wrongIndex].wrong, 'a wrong tile shakes');
      assert.deepEqual(played(log, from), [], 'a wrong tile plays nothing');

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
      from = log.mark();
      await buildWord(page, log, third);
      await waitForPlay(log, 'audio/teacher/announcements/let-us-read-words.mp3', { from, timeout: 40000 });
      assert.deepEqual(rewardsGiven(await page.evaluate(() => window.__events)),
        ['shake', 'shake over', 'rainbow', 'rainbow over'], 'the last word: a shake, then a rainbow');
      assert.ok(await page.evaluate(() => document.body.classList.contains('module2-section2')));
      assert.equal(await stripLabel(page), '0 of 3 completed', 'reading starts from all unlit');
      assert.deepEqual(log.pageErrors(), []);
    } finally {
      await context.close();
    }
  });
});
