// Module 3's word order, key rules, clip list and farewell texts, taken from
// the page script itself (under Node it only exports them).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const module3 = require('../../www/development/js/module3.js');

test('word order: groups by length (yo-yo counts five), each shuffled', () => {
  const firstWords = new Set();
  for (let draw = 0; draw < 300; draw += 1) {
    const order = module3.buildOrder(module3.WORD_POOL, Math.random);
    assert.deepEqual([...order].sort(), [...module3.WORD_POOL].sort());
    assert.deepEqual(order.map((word) => word.length),
      [3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 6, 6, 6, 8, 9]);
    assert.ok(order.slice(15, 21).includes('yo-yo'));
    firstWords.add(order[0]);
  }
  assert.equal(firstWords.size, 9);
});

test('physical keys: letters lower-cased, space swallowed, modifiers and closed input ignored', () => {
  const cases = [
    [{ key: 'a' }, true, 'a'],
    [{ key: 'Q' }, true, 'q'],
    [{ key: ' ' }, true, 'space'],
    [{ key: 'a', ctrlKey: true }, true, 'ignore'],
    [{ key: 'a', altKey: true }, true, 'ignore'],
    [{ key: 'a', metaKey: true }, true, 'ignore'],
    [{ key: ' ', ctrlKey: true }, true, 'ignore'],
    [{ key: 'a' }, false, 'ignore'],
    [{ key: ' ' }, false, 'ignore'],
    [{ key: 'Enter' }, true, 'ignore'],
    [{ key: 'Tab' }, true, 'ignore'],
    [{ key: '7' }, true, 'ignore'],
    [{ key: '-' }, true, 'ignore'],
    [{ key: 'ก' }, true, 'ignore'],
    [{ key: 'é' }, true, 'ignore'],
    [{ key: 'Shift' }, true, 'ignore'],
  ];
  for (const [event, open, expected] of cases) {
    assert.equal(module3.classifyKeyDown(event, open), expected, JSON.stringify(event) + (open ? '' : ' closed'));
  }
});

test('clips: 106 distinct paths, every letter sound and both bells', () => {
  const list = module3.preloadList(['audio/sounds/score-bell.mp3', 'audio/sounds/mastery-bell.mp3']);
  assert.equal(list.length, 106);
  assert.equal(new Set(list).size, 106);
  for (const letter of 'abcdefghijklmnopqrstuvwxyz') assert.ok(list.includes(`audio/learner/characters/${letter}.mp3`));
  assert.ok(!list.includes('audio/learner/characters/-.mp3'));
  assert.ok(list.includes('audio/teacher/typing/please-type-the word.mp3'));
  assert.ok(list.includes('audio/learner/word-only/yo-yo.mp3') && list.includes('audio/teacher/words_only/yo-yo.mp3'));
  assert.ok(list.includes('audio/teacher/announcements/farewell-praise.mp3'));
  assert.ok(list.includes('audio/sounds/mastery-bell.mp3'));
});

test('farewell texts: Thai only for "th"', () => {
  assert.equal(module3.farewellTexts('th').home, 'หน้าหลัก');
  assert.equal(module3.farewellTexts('th').paragraphs[3], 'แล้วพบกันใหม่นะ!');
  for (const language of ['en', 'TH', '', undefined]) {
    assert.equal(module3.farewellTexts(language).home, 'home');
    assert.equal(module3.farewellTexts(language).paragraphs[0], 'thank you for learning with vel tanor!');
  }
});
