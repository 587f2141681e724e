// Module 1's rules, taken from the page script itself (under Node it only
// exports them): the word limit, the resume point and the saved lists, the
// milestones of sections 1 and 2, the checkpoint's cards, show me's targets
// and replay pool. What needs a page stays in the module1-* browser tests.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const module1 = require('../../www/development/js/module1.js');

const LESSON = JSON.parse(fs.readFileSync(new URL('../../www/development/data/lesson-001.json', import.meta.url), 'utf8'));
const WORDS = LESSON.words;
const SLUGS = WORDS.map((word) => word.slug);
const DRAWS = 300;
const summary = (section, completed) => JSON.stringify({ section, completed });
const slugsOf = (items) => items.map((item) => item.slug);

test('word limit: 26, five for test=accelerated, at most the course depth', () => {
  const cases = [
    ['', null, 26],
    ['?depth=3', 3, 3],
    ['?test=accelerated', null, 5],
    ['?test=accelerated&depth=2', 2, 2],
    ['?test=accelerated&depth=9', 9, 5],
    ['?depth=2.7', 2.7, 2],
    ['?depth=0', 0, 26],
    ['?depth=many', null, 26],
    ['?test=fast', null, 26],
  ];
  for (const [search, depth, limit] of cases) {
    assert.equal(module1.sectionWordLimit(search, depth), limit, `${search} with depth ${depth}`);
  }
});

test('resume point: the requested section, else the summary\'s, else section 1 with nothing finished', () => {
  const cases = [
    // [address, stored summary, section, whether the section's stored list counts]
    ['', null, 1, false],
    ['', summary(2, ['ant']), 2, true],
    ['?devSection=2', summary(1, ['ant']), 2, true],
    ['?devSection=3', null, 3, true],
    ['?devSection=0', summary(2, ['dog']), 2, true],
    ['?devSection=4', summary(2, ['dog']), 2, true],
    ['?devSection=two', summary(2, ['dog']), 2, true],
    ['?devSection=2x', null, 2, true],
    ['', summary(7, ['egg']), 1, true],
    ['', summary('3', []), 3, true],
    ['', summary(2, []), 2, true],
    ['', '{"section":2,', 1, false],
    ['', 'null', 1, false],
    ['', '5', 1, true],
  ];
  for (const [search, stored, section, readsList] of cases) {
    const place = module1.resumePoint(module1.requestedSection(search), module1.parseSummary(stored));
    assert.deepEqual(place, { section, readsList }, `${search || 'no address'} with ${stored}`);
  }
});

test('saved lists: the summary\'s list fills a missing section list unchanged; a list keeps only lesson slugs', () => {
  const copies = [
    [summary(2, ['ant']), null, ['ant']],
    [summary(2, ['ant', 'unicorn', 3]), null, ['ant', 'unicorn', 3]],
    [summary(7, ['egg']), null, ['egg']],
    [summary(2, ['ant']), '["boy"]', null],
    [summary(2, ['ant']), '', null],
    [JSON.stringify({ section: 2 }), null, null],
    [JSON.stringify({ section: 2, completed: 'ant' }), null, null],
    [null, null, null],
  ];
  for (const [stored, sectionList, copy] of copies) {
    assert.deepEqual(module1.summaryListToCopy(module1.parseSummary(stored), sectionList), copy, `${stored} over ${sectionList}`);
  }
  const lists = [
    [null, []],
    ['["boy","cat","unicorn"]', ['boy', 'cat']],
    ['["cat","boy","cat",7,null]', ['cat', 'boy']],
    ['{"ant":true}', []],
    ['"ant"', []],
    ['["ant",', []],
  ];
  for (const [raw, finished] of lists) {
    assert.deepEqual([...module1.finishedWords(raw, WORDS)], finished, String(raw));
  }
});

test('sections 1 and 2: milestones after the 5th and 15th card, never at the last; the section ends at its limit', () => {
  const cases = [
    // [count, limit, milestone, section complete]
    [4, 26, 0, false], [5, 26, 5, false], [6, 26, 0, false], [15, 26, 15, false], [25, 26, 0, false], [26, 26, 0, true],
    [5, 5, 0, true], [15, 15, 0, true], [5, 6, 5, false], [3, 3, 0, true], [4, 3, 0, true],
  ];
  for (const [count, limit, milestone, complete] of cases) {
    assert.equal(module1.cardMilestone(count, limit), milestone, `milestone of ${count} in ${limit}`);
    assert.equal(module1.sectionComplete(count, limit), complete, `${count} of ${limit} completes`);
  }
});

test('opening demonstration: five unfinished words at most, any of them', () => {
  const cases = [[new Set(), 5], [new Set(SLUGS.slice(3)), 3], [new Set(SLUGS), 0]];
  for (const [completed, length] of cases) {
    const seen = new Set();
    for (let draw = 0; draw < DRAWS; draw += 1) {
      const words = module1.demonstrationWords(WORDS, completed, Math.random);
      assert.equal(words.length, length);
      assert.equal(new Set(words).size, length);
      for (const word of words) {
        assert.ok(!completed.has(word.slug), `${word.slug} is finished`);
        seen.add(word.slug);
      }
    }
    assert.equal(seen.size, 26 - completed.size, 'every unfinished word can be demonstrated');
  }
});

test('checkpoint: three cards, never c with k or a with e, new letters until fewer than three remain', () => {
  assert.equal(module1.checkpointGoal(26), 5);
  assert.equal(module1.checkpointGoal(3), 3);
  for (const [letter, article] of [['a', 'the-vowel'], ['e', 'the-vowel'], ['i', 'the-vowel'], ['o', 'the-vowel'],
    ['u', 'the-consonant'], ['b', 'the-consonant'], ['y', 'the-consonant']]) {
    assert.equal(module1.checkpointArticle(letter), `audio/teacher/snippets/${article}.mp3`, letter);
  }
  for (const [a, b, conflict] of [['c', 'k', true], ['k', 'c', true], ['a', 'e', true], ['e', 'a', true],
    ['a', 'k', false], ['c', 'e', false], ['u', 'o', false], ['c', 'c', false]]) {
    assert.equal(module1.checkpointLettersConflict(a, b), conflict, `${a} with ${b}`);
  }

  // A lesson of only c, k, a, e and u: without the pairing rule nearly every three cards would hold a conflict.
  const crowded = [...'ccccckkkkkaaaaaeeeeeuuuuuu'].map((letter, i) => ({ slug: `w${i}`, letter }));
  const cases = [
    // [lesson, letters asked before, whether the asked letters are forgotten]
    [WORDS, [], false],
    [WORDS, 'abcdefghijklmnopqrstuvw'.split(''), false],
    [WORDS, 'abcdefghijklmnopqrstuvwx'.split(''), true],
    [crowded, [], false],
    [crowded, ['c', 'k'], false],
  ];
  for (const [words, askedLetters, startedOver] of cases) {
    const asked = new Set(askedLetters);
    for (let draw = 0; draw < DRAWS; draw += 1) {
      const result = module1.chooseCheckpointThree(words, asked, Math.random);
      const letters = result.choices.map((item) => item.letter);
      assert.equal(result.startedOver, startedOver);
      assert.equal(new Set(result.choices).size, 3);
      assert.ok(!(letters.includes('c') && letters.includes('k')) && !(letters.includes('a') && letters.includes('e')),
        letters.join(' '));
      if (!startedOver) assert.ok(letters.every((letter) => !asked.has(letter)), `asked again: ${letters.join(' ')}`);
    }
  }
  // No three without a conflict: the first three of the shuffle, c with k.
  const cornered = [...'ckk'].map((letter, i) => ({ slug: `w${i}`, letter }));
  for (let draw = 0; draw < 20; draw += 1) {
    const forced = module1.chooseCheckpointThree(cornered, new Set(), Math.random);
    assert.deepEqual(forced.choices.map((item) => item.letter).sort(), ['c', 'k', 'k']);
  }
});

test('show me: a random word not found yet, or the reinforcement run\'s next target', () => {
  const found = new Set(SLUGS.filter((slug) => slug !== 'cat' && slug !== 'dog'));
  const targets = new Set();
  for (let draw = 0; draw < DRAWS; draw += 1) targets.add(module1.chooseSection3Target(null, WORDS, found, Math.random).slug);
  assert.deepEqual([...targets].sort(), ['cat', 'dog']);
  assert.equal(module1.chooseSection3Target(null, WORDS, new Set(SLUGS), Math.random), null);
  assert.equal(module1.chooseSection3Target(null, WORDS.slice(0, 3), new Set(SLUGS.slice(0, 3)), Math.random), null,
    'a shortened visit asks only its own words');
  const run = [WORDS[4], WORDS[1]];
  assert.equal(module1.chooseSection3Target({ targets: run, index: 1 }, WORDS, new Set(), Math.random), WORDS[1]);
  assert.equal(module1.chooseSection3Target({ targets: run, index: 2 }, WORDS, new Set(), Math.random), null);
});

test('show me\'s replay pool: every missed word once per miss, shuffled; the stored misses record', () => {
  const misses = new Map([['cat', 3], ['ant', 1], ['unicorn', 2]]);
  const orders = new Set();
  for (let draw = 0; draw < DRAWS; draw += 1) {
    const pool = slugsOf(module1.buildSection3ReplayPool(misses, WORDS, Math.random));
    assert.deepEqual([...pool].sort(), ['ant', 'cat', 'cat', 'cat']);
    orders.add(pool.join(' '));
  }
  assert.equal(orders.size, 4, 'ant can stand anywhere in the run');
  assert.deepEqual(module1.buildSection3ReplayPool(new Map(), WORDS, Math.random), []);
  assert.deepEqual(module1.missesRecord(4, new Map([['cat', 3], ['ant', 1]])), { total: 4, byWord: { cat: 3, ant: 1 } });
  assert.deepEqual(module1.missesRecord(0, new Map()), { total: 0, byWord: {} });
});
