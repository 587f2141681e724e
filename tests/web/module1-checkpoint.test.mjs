// Module 1's Start on finished sections, a failed Start, and the letter
// checkpoint: three letter cards, "show me the" + a letter's sound, five right
// answers. No microphone is needed; the clips are short stand-ins.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { playbackProbe } from './support/index.mjs';
import {
  LESSON, SLUGS, SUMMARY_KEY, listKey, playbacks, readBoard, readProgress, tap, useModule1Browser, waitForPlayback, waitForQuiet,
} from './fixtures/module1/module1-page.mjs';

const ALL = JSON.stringify(SLUGS);
const CHARACTER = /^audio\/teacher\/characters\/([a-z])\.mp3$/;
const ARTICLE = { vowel: 'audio/teacher/snippets/the-vowel.mp3', consonant: 'audio/teacher/snippets/the-consonant.mp3' };
const articleFor = (letter) => (['a', 'e', 'i', 'o'].includes(letter) ? ARTICLE.vowel : ARTICLE.consonant);
const sources = (log, from) => playbacks(log, from).map((entry) => entry.source);

// Resolves once the question "show me" + "the" + a letter's sound asked after
// log index `from` has been played: { letter, article, index }.
async function waitForQuestion(log, from) {
  const showMe = await waitForPlayback(log, 'audio/teacher/prompts/show-me.mp3', { from });
  const characterAt = await waitForPlayback(log, 'audio/teacher/characters/', { from: showMe });
  const asked = playbacks(log, showMe);
  const character = asked.find((entry) => entry.index === characterAt);
  const position = asked.indexOf(character);
  return { letter: CHARACTER.exec(character.source)[1], article: asked[position - 1].source, index: characterAt };
}

// Logs every tap on a card, so that the log shows when a tap landed among the playbacks.
function logTaps() {
  document.addEventListener('click', (event) => {
    const card = event.target.closest && event.target.closest('#letters > button');
    if (card) console.log(`[test] tap ${card.dataset.letter || card.dataset.slug}`);
  }, true);
}

// Taps the card of `letter` and resolves the log index of that tap.
async function tapLetter(page, log, letter) {
  const from = log.mark();
  await tap(page, cardFor(letter));
  const line = await log.waitFor(`[test] tap ${letter}`, { from });
  return log.lines.indexOf(line);
}

// What the board shows in each animation frame from the moment the
// checkpoint's layout is on (the first 20 frames).
function sampleCheckpointFrames() {
  window.__checkpointFrames = [];
  const sample = () => {
    if (document.body && document.body.classList.contains('module1-checkpoint') && window.__checkpointFrames.length < 20) {
      const cards = [...document.querySelectorAll('#letters > button')];
      window.__checkpointFrames.push({
        cards: cards.length,
        letterCards: cards.filter((card) => card.dataset.letter).length,
        strip: getComputedStyle(document.getElementById('module1-progress')).display,
      });
    }
    requestAnimationFrame(sample);
  };
  requestAnimationFrame(sample);
}

const { withModule1 } = useModule1Browser({ page: { initScripts: [playbackProbe, logTaps, sampleCheckpointFrames] } });

const checkpointLetters = (page) => page.$$eval('#letters > button', (cards) => cards.map((card) => card.dataset.letter));
const cardFor = (letter) => `#letters > button[data-letter="${letter}"]`;

function assertNoConflict(letters) {
  assert.equal(letters.length, 3);
  for (const [x, y] of [['c', 'k'], ['a', 'e']]) {
    assert.ok(!(letters.includes(x) && letters.includes(y)), `${x} and ${y} together: ${letters.join(' ')}`);
  }
}

test('a failed Start locks the page again with its error; a new tap tries again', () => withModule1({
  beforeGoto: (page) => page.route(/let-us-play-words-ready\.mp3/, (route) => route.fulfill({ status: 404, body: '' })),
}, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  await page.waitForSelector('#page-error:not([hidden])');
  const { error } = await readBoard(page);
  assert.equal(error, 'Module 1 could not start. HTTP 404 while loading audio/teacher/announcements/let-us-play-words-ready.mp3');
  assert.deepEqual(await page.evaluate(() => [...document.body.classList].filter((name) => name.startsWith('module1-'))), ['module1-locked']);
  assert.ok(await page.isVisible('#module1-start-button'));
  await page.unroute(/let-us-play-words-ready\.mp3/);
  const from = log.mark();
  await tap(page, '#module1-start-button');
  await waitForPlayback(log, 'let-us-play-words-ready.mp3', { from });
  assert.ok(await page.evaluate(() => document.body.classList.contains('module1-started')));
}));

test('Start with section 1 finished: the shake, then section 2 with the cards finished there earlier', () => withModule1({
  local: { [SUMMARY_KEY]: JSON.stringify({ section: 1, completed: SLUGS }), [listKey(2)]: JSON.stringify(['ant', 'boy', 'cat']) },
}, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  await page.waitForSelector('#board.vel-reward-shake');
  const opening = await waitForPlayback(log, 'now-lets-play-letters.mp3');
  assert.ok(!sources(log, 0).some((source) => source.includes('let-us-play-words-ready')), 'no section-1 opening');
  const board = await readBoard(page);
  assert.equal(board.strip, '3 of 26 completed');
  assert.deepEqual(board.cards.filter((card) => card.complete).map((card) => card.object),
    ['images/words/ant.webp', 'images/words/boy.webp', 'images/words/cat.webp']);
  assert.deepEqual(await readProgress(page), {
    summary: { section: 2, completed: ['ant', 'boy', 'cat'] }, 1: SLUGS, 2: ['ant', 'boy', 'cat'], 3: null,
  });
  // The demonstration presents unfinished words only.
  await log.waitFor(/Playback started \(wait\): audio\/learner\/prompts\//, { from: opening });
  const demonstrated = sources(log, opening).filter((source) => source.startsWith('audio/teacher/words/'));
  assert.equal(demonstrated.length, 5);
  assert.ok(demonstrated.every((source) => !/\/(a-ant|b-boy|c-cat)\.mp3$/.test(source)), demonstrated.join(' '));
}));

test('the checkpoint: right answers only count, taps supersede a correction, five letters, then section 3', () => withModule1({
  // Sections 1 and 2 both finished: the shake, section 2's opening, no demonstration and no rainbow.
  local: { [SUMMARY_KEY]: JSON.stringify({ section: 1, completed: SLUGS }), [listKey(2)]: ALL },
}, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  const announcement = await waitForPlayback(log, 'now-lets-try-some-letters.mp3');
  const before = sources(log, 0);
  assert.ok(before.some((source) => source.includes('now-lets-play-letters')));
  assert.ok(!before.some((source) => source.includes('mastery-bell')), 'no rainbow before the checkpoint');
  assert.ok(!before.some((source) => source.startsWith('audio/teacher/words/')), 'no demonstration');
  assert.equal((await readBoard(page)).status, 'little character exercise');
  assert.equal(await page.isVisible('#module1-progress'), false, 'the strip is hidden during the checkpoint');
  // From its first frame the checkpoint shows its own three letter cards, while the announcement plays.
  await page.waitForFunction(() => window.__checkpointFrames.length >= 20);
  const frames = await page.evaluate(() => window.__checkpointFrames);
  assert.deepEqual(frames.filter((frame) => frame.cards !== 3 || frame.letterCards !== 3 || frame.strip !== 'none'), [],
    `the checkpoint's first frames: ${JSON.stringify(frames.slice(0, 3))}`);
  const firstLetters = await checkpointLetters(page);

  const targets = [];
  let question = await waitForQuestion(log, announcement);
  assert.deepEqual(await checkpointLetters(page), firstLetters, 'the first question asks about the cards shown from the start');
  for (let round = 1; round <= 5; round += 1) {
    const letters = await checkpointLetters(page);
    assertNoConflict(letters);
    assert.ok(letters.includes(question.letter));
    assert.equal(question.article, articleFor(question.letter));
    assert.equal(await page.getAttribute(`${cardFor(question.letter)} img`, 'src'), `images/characters/${question.letter}.webp`);
    targets.push(question.letter);
    const wrong = letters.filter((letter) => letter !== question.letter);

    if (round === 1) {
      // A second wrong card during the first correction: that correction stops, the second one plays and asks again.
      await tapLetter(page, log, wrong[0]);
      const second = await tapLetter(page, log, wrong[1]);
      const asked = await waitForQuestion(log, second);
      assert.equal(asked.letter, question.letter);
      const correction = sources(log, second);
      assert.ok(!correction.includes(`audio/teacher/characters/${wrong[0]}.mp3`), correction.join(' '));
      assert.ok(correction.includes(`audio/teacher/characters/${wrong[1]}.mp3`), correction.join(' '));
      assert.ok(correction.includes('audio/teacher/response-particles/this-is.mp3'));
      assert.deepEqual(await checkpointLetters(page), letters, 'the same three cards stay');
    }
    if (round === 2) {
      // The right card during a correction: the correction never resumes; the praise follows.
      const wrongAt = await tapLetter(page, log, wrong[0]);
      await log.waitFor(/Playback started \(wait\): audio\/teacher\/response-particles\/(no|this-is-not)\.mp3/, { from: wrongAt });
    }
    const rightAt = await tapLetter(page, log, question.letter);
    if (round === 3) {
      // Between a right answer and the next question a tap does nothing.
      await tapLetter(page, log, wrong[0]);
    }
    if (round === 5) break;
    question = await waitForQuestion(log, rightAt);
    const praise = sources(log, rightAt);
    const upToQuestion = praise.slice(0, praise.lastIndexOf('audio/teacher/prompts/show-me.mp3'));
    assert.ok(upToQuestion.includes('audio/teacher/response-particles/yes-this-is.mp3'), upToQuestion.join(' '));
    assert.ok(upToQuestion.some((source) => /\/praises\/(correct|simple-praise)\//.test(source)), upToQuestion.join(' '));
    assert.ok(!upToQuestion.some((source) => /response-particles\/(no|this-is|this-is-not)\.mp3$/.test(source)),
      `no correction after a right answer: ${upToQuestion.join(' ')}`);
  }
  await waitForPlayback(log, 'hahaha-well-done.mp3');
  assert.equal(log.find('hahaha-well-done.mp3').filter((line) => line.text.includes('Playback started')).length, 1);
  assert.equal(new Set(targets).size, 5, `five different letters: ${targets.join(' ')}`);

  await waitForPlayback(log, 'now-it-is-time-for-show-me.mp3');
  const board = await readBoard(page);
  assert.equal(board.status, 'section 3');
  assert.equal(board.cards.length, 26);
  assert.ok(board.cards.every((card) => card.picture.startsWith('images/words/') && !card.complete));
  assert.equal(await page.evaluate(() => document.body.classList.contains('module1-checkpoint')), false);
  assert.deepEqual(await readProgress(page), { summary: { section: 3, completed: [] }, 1: SLUGS, 2: SLUGS, 3: [] });
  assert.deepEqual(log.pageErrors(), []);
}));

// A lesson whose letters are only c, k, a, e and u: without the pairing rule
// nearly every three cards would hold c with k or a with e.
function crowdedLesson() {
  const letters = [...'ccccckkkkkaaaaaeeeeeuuuuuu'];
  return JSON.stringify({
    ...LESSON,
    words: LESSON.words.map((word, i) => ({
      ...word,
      letter: letters[i],
      character_image: `images/characters/${letters[i]}.webp`,
      audio: { ...word.audio, character: `audio/teacher/characters/${letters[i]}.mp3` },
    })),
  });
}

test('the checkpoint never pairs c with k or a with e; u takes "the-consonant"', () => withModule1({
  query: '?devSection=2',
  local: { [listKey(2)]: ALL },
  beforeGoto: (page) => page.route(/\/data\/lesson-001\.json/, (route) => route.fulfill({ status: 200, contentType: 'application/json', body: crowdedLesson() })),
}, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  const announcement = await waitForPlayback(log, 'now-lets-try-some-letters.mp3');
  let question = await waitForQuestion(log, announcement);
  const targets = [];
  for (let round = 1; round <= 5; round += 1) {
    const letters = await checkpointLetters(page);
    assertNoConflict(letters);
    assert.equal(question.article, articleFor(question.letter), `article before ${question.letter}`);
    targets.push(question.letter);
    // A wrong choice first, whenever there is one: the same question comes back.
    const wrong = letters.find((letter) => letter !== question.letter);
    if (wrong) {
      const from = await tapLetter(page, log, wrong);
      assert.equal((await waitForQuestion(log, from)).letter, question.letter);
      await waitForQuiet(page);
    }
    const rightAt = await tapLetter(page, log, question.letter);
    if (round < 5) question = await waitForQuestion(log, rightAt);
  }
  await waitForPlayback(log, 'hahaha-well-done.mp3');
  assert.deepEqual([...targets].sort(), ['a', 'c', 'e', 'k', 'u'], 'every letter asked once');
}));
