// Module 2's word orders, tiles, reading choices and prompts,
// taken from the page script itself (under Node it only exports them).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const module2 = require('../../www/development/js/module2.js');

const DRAWS = 400;

function lengthsOf(words) {
  return words.map((word) => word.length);
}

test('build-words order: nine 3-letter words, five of four, snake, monkey and rabbit, umbrella 18th', () => {
  const firstWords = new Set();
  for (let draw = 0; draw < DRAWS; draw += 1) {
    const order = module2.buildProgressiveWordOrder(module2.WORD_POOL, Math.random);
    assert.deepEqual([...order].sort(), [...module2.WORD_POOL].sort(), 'every word exactly once');
    assert.deepEqual(lengthsOf(order), [3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 6, 6, 8]);
    assert.equal(order[14], 'snake');
    assert.deepEqual(order.slice(15, 17).sort(), ['monkey', 'rabbit']);
    assert.equal(order[17], 'umbrella');
    firstWords.add(order[0]);
  }
  assert.deepEqual([...firstWords].sort(), ['ant', 'boy', 'cat', 'dog', 'egg', 'ink', 'jug', 'pig', 'van'],
    'any 3-letter word can come first');
});

test('tiles: the word\'s letters plus 3 to 6 distractors that never occur in it, at most 12', () => {
  const expectedCounts = { 3: [6, 7, 8, 9], 4: [7, 8, 9, 10], 5: [8, 9, 10, 11], 6: [9, 10, 11, 12], 8: [11, 12] };
  for (const word of module2.WORD_POOL) {
    const seenCounts = new Set();
    for (let draw = 0; draw < DRAWS; draw += 1) {
      const tiles = module2.tileLayout(word, Math.random);
      const letters = tiles.map((tile) => tile.letter);
      const distractors = [...letters];
      for (const letter of word) distractors.splice(distractors.indexOf(letter), 1);
      assert.equal(distractors.length, letters.length - word.length, `${word}: every letter of the word has its own tile`);
      assert.ok(distractors.every((letter) => !word.includes(letter)), `${word}: distractor in the word: ${distractors}`);
      assert.equal(new Set(distractors).size, distractors.length, `${word}: repeated distractor`);
      assert.ok(letters.length <= 12);
      seenCounts.add(letters.length);
      const anchors = tiles.map((tile) => module2.ANCHORS.findIndex(([x, y]) =>
        Math.abs(tile.left - x) <= 2 && Math.abs(tile.top - y) <= 2));
      assert.ok(anchors.every((anchor) => anchor >= 0), `${word}: a tile strays from every anchor`);
      assert.equal(new Set(anchors).size, anchors.length, `${word}: two tiles on one anchor`);
      assert.ok(tiles.every((tile) => tile.tilt >= -6 && tile.tilt < 6));
    }
    assert.deepEqual([...seenCounts].sort((a, b) => a - b), expectedCounts[word.length], word);
  }
});

test('reading order: by length, the hyphen of yo-yo counted', () => {
  const order = module2.buildReadingOrder(module2.READ_WORD_POOL, Math.random);
  assert.deepEqual(lengthsOf(order), [3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 6, 6, 6, 8, 9]);
  assert.deepEqual(order.slice(15, 21).sort(), ['queen', 'snake', 'tiger', 'water', 'yo-yo', 'zebra']);
  assert.deepEqual(order.slice(24), ['umbrella', 'xylophone']);
});

test('reading choices: four words of the target\'s phase, the target among them, never the previous target', () => {
  const phase = (word) => Math.min(word.length, 5);
  const pool = module2.READ_WORD_POOL;
  for (const target of pool) {
    for (const previous of ['', ...pool.filter((word) => word !== target)]) {
      const choices = module2.readingChoices(target, previous, pool, Math.random);
      assert.equal(choices.length, 4);
      assert.equal(new Set(choices).size, 4);
      assert.ok(choices.includes(target));
      assert.ok(choices.every((word) => phase(word) === phase(target)), `${target}: ${choices}`);
      assert.ok(!choices.includes(previous), `${target} after ${previous}: ${choices}`);
    }
  }
});

test('spelling prompt by position: can you spell, now can you spell, then spell', () => {
  assert.equal(module2.spellPromptFor(0), 'audio/teacher/spell/can-you-spell.mp3');
  assert.equal(module2.spellPromptFor(1), 'audio/teacher/spell/now-can-you-spell.mp3');
  for (let position = 2; position < 18; position += 1) {
    assert.equal(module2.spellPromptFor(position), 'audio/teacher/spell/then-spell.mp3');
  }
});

test('preload lists: every clip once; build words holds the bells, reading the reading clips', () => {
  const bells = ['audio/sounds/score-bell.mp3', 'audio/sounds/mastery-bell.mp3'];
  const build = module2.buildWordsPreloadList(bells);
  assert.equal(new Set(build).size, build.length);
  assert.equal(build[0], 'audio/teacher/announcements/pay-attention-this-is-what-you-must-do.mp3');
  for (const word of module2.WORD_POOL) {
    assert.ok(build.includes(`audio/teacher/words_only/${word}.mp3`) && build.includes(`audio/learner/word-only/${word}.mp3`));
    for (const letter of word) {
      assert.ok(build.includes(`audio/teacher/characters/${letter}.mp3`) && build.includes(`audio/learner/characters/${letter}.mp3`));
    }
  }
  assert.ok(build.includes('audio/sounds/mastery-bell.mp3'));

  const reading = module2.readingPreloadList();
  assert.equal(new Set(reading).size, reading.length);
  assert.equal(reading[0], 'audio/teacher/announcements/let-us-read-words.mp3');
  assert.ok(reading.includes('audio/teacher/snippets/for-me.mp3'));
  assert.ok(reading.includes('audio/teacher/words_only/yo-yo.mp3') && reading.includes('audio/learner/word-only/xylophone.mp3'));
  assert.ok(!reading.includes('audio/sounds/mastery-bell.mp3'));
});
