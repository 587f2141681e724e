// Module 1 at load: the lesson check, the choice of the section to resume and
// its finished cards, the board and the progress strip, and what the load
// requests. No dialogue runs here, so the recordings are short stand-ins.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { recordRequests } from './support/index.mjs';
import {
  LESSON, SLUGS, SUMMARY_KEY, listKey, readBoard, readProgress, tap, playbacks, useModule1Browser,
} from './fixtures/module1/module1-page.mjs';

const { withModule1 } = useModule1Browser({ page: { noClips: true } });

const summary = (section, completed) => JSON.stringify({ section, completed });
const list = (slugs) => JSON.stringify(slugs);
const finishedSlugs = (board) => board.cards.filter((card) => card.complete).map((card) => card.slug);

// Each row: what is stored and asked for, and the section, finished words and
// storage that the load must leave. The rules alone (how devSection and the
// summary are read, unreadable lists) are tested in module1-logic.test.mjs.
const RESUME_CASES = [
  { name: 'nothing stored opens section 1 with nothing finished', section: 1, finished: [], stored: { summary: null, 1: null } },
  {
    name: 'a summary of section 2 copies its list into a missing section-2 list',
    local: { [SUMMARY_KEY]: summary(2, ['ant']) },
    section: 2, finished: ['ant'], stored: { summary: { section: 2, completed: ['ant'] }, 2: ['ant'] },
  },
  {
    name: 'without a summary the section lists are not consulted',
    local: { [listKey(1)]: list(SLUGS) },
    section: 1, finished: [], stored: { summary: null, 1: SLUGS },
  },
  {
    name: 'devSection 2 opens its stored list, dropping unknown slugs, and leaves the summary alone',
    query: '?devSection=2',
    local: { [SUMMARY_KEY]: summary(1, ['ant']), [listKey(1)]: list(['ant']), [listKey(2)]: list(['boy', 'cat', 'unicorn']) },
    section: 2, finished: ['boy', 'cat'], stored: { summary: { section: 1, completed: ['ant'] }, 2: ['boy', 'cat', 'unicorn'] },
  },
  {
    name: 'devSection 2 still copies the summary list into its missing section list',
    query: '?devSection=2',
    local: { [SUMMARY_KEY]: summary(3, ['dog']) },
    section: 2, finished: [], stored: { 3: ['dog'], 2: null },
  },
  {
    name: 'section 2 resumes with the cards finished there earlier',
    local: { [SUMMARY_KEY]: summary(2, ['ant', 'boy', 'cat']), [listKey(2)]: list(['ant', 'boy', 'cat']), [listKey(1)]: list(SLUGS) },
    section: 2, finished: ['ant', 'boy', 'cat'],
  },
  { name: 'refused local storage opens section 1 with nothing finished', localStorageRefused: true, section: 1, finished: [] },
  {
    name: 'refused local storage with devSection 3 opens section 3 with nothing found',
    localStorageRefused: true, query: '?devSection=3', section: 3, finished: [],
  },
];

test('resume rules', async (t) => {
  for (const row of RESUME_CASES) {
    await t.test(row.name, () => withModule1(row, async ({ page, log }) => {
      const board = await readBoard(page);
      assert.equal(board.error, null);
      assert.equal(board.cards.length, 26);
      const pictures = board.cards.map((card) => card.picture);
      const expectedPictures = LESSON.words.map((word) => (row.section === 2 ? word.character_image : word.image));
      if (row.section === 3) assert.deepEqual([...pictures].sort(), [...expectedPictures].sort());
      else assert.deepEqual(pictures, expectedPictures);
      if (row.section === 3) {
        assert.deepEqual(finishedSlugs(board), [], 'section 3 never marks its cards');
      } else {
        assert.deepEqual(finishedSlugs(board), row.finished);
      }
      assert.equal(board.lit, row.finished.length);
      assert.equal(board.strip, `${row.finished.length} of 26 completed`);
      assert.equal(board.status, '', 'the load clears the status line');
      if (row.stored) {
        const stored = await readProgress(page);
        for (const [key, value] of Object.entries(row.stored)) assert.deepEqual(stored[key], value, `stored ${key}`);
      }
      assert.deepEqual(log.pageErrors(), []);
    }));
  }
});

test('section 3 with ten found words: a shuffled board, no marks, ten lights', () => withModule1({
  query: '?devSection=3', local: { [listKey(3)]: list(SLUGS.slice(0, 10)) },
}, async ({ page }) => {
  const board = await readBoard(page);
  assert.equal(board.lit, 10);
  assert.equal(board.strip, '10 of 26 completed');
  assert.ok(board.cards.every((card) => !card.complete && !card.disabled));
  assert.notDeepEqual(board.cards.map((card) => card.slug), SLUGS, 'the board is shuffled');
  assert.deepEqual(board.cards.map((card) => card.id), SLUGS.map((_, i) => `b${String(i + 1).padStart(2, '0')}`),
    'ids follow the board order');
}));

test('cards: ids, labels, pictures and the finished marks of sections 1 and 2', async (t) => {
  await t.test('section 1 picture cards, a finished one with the star', () => withModule1({
    query: '?devSection=1', local: { [listKey(1)]: list(['cat']) },
  }, async ({ page }) => {
    const { cards } = await readBoard(page);
    assert.deepEqual(cards[0], {
      id: 'b01', slug: 'ant', letter: undefined, label: 'ant', disabled: false, complete: false, star: false, object: null,
      picture: 'images/words/ant.webp',
    });
    assert.equal(cards[25].id, 'b26');
    assert.equal(cards[24].label, 'yo-yo');
    assert.deepEqual({ disabled: cards[2].disabled, complete: cards[2].complete, star: cards[2].star }, { disabled: true, complete: true, star: true });
    assert.equal(await page.locator('#b03 img').first().evaluate((img) => getComputedStyle(img).visibility), 'hidden');
  }));
  await t.test('section 2 letter cards, a finished one showing its object', () => withModule1({
    query: '?devSection=2', local: { [listKey(2)]: list(['ant']) },
  }, async ({ page }) => {
    const { cards } = await readBoard(page);
    assert.equal(cards[1].label, 'letter b');
    assert.equal(cards[1].picture, 'images/characters/b.webp');
    assert.equal(await page.getAttribute('#b02 img', 'alt'), 'b');
    assert.equal(cards[0].object, 'images/words/ant.webp');
    assert.equal(await page.getAttribute('#b01 img.module1-object-reward', 'alt'), 'ant');
  }));
});

test('a shortened visit: depth and test=accelerated limit the words of a section', async (t) => {
  const cases = [
    { query: '?devSection=1&depth=3', words: 3 },
    { query: '?devSection=1&test=accelerated', words: 5 },
    { query: '?devSection=1&depth=0', words: 26 },
    { query: '?devSection=1&depth=many', words: 26 },
  ];
  for (const { query, words } of cases) {
    await t.test(query, () => withModule1({ query, local: { [listKey(1)]: list(['ant']) } }, async ({ page }) => {
      const board = await readBoard(page);
      assert.deepEqual(board.cards.map((card) => card.slug), SLUGS.slice(0, words));
      assert.equal(board.strip, `1 of ${words} completed`);
    }));
  }
});

test('load: 26 matcher references and the clip list are requested; the page stays locked until Start', async () => {
  await withModule1({
    noClips: false,
    beforeGoto: async (page) => { page.__requests = recordRequests(page); },
  }, async ({ page, log }) => {
    await log.waitFor('READY; cached buffers=');
    // The references load one after another, without a tap.
    const referencesRequested = () => page.__requests.filter((url) => url.includes('/audio/learner/word-only/')).length;
    for (const until = Date.now() + 60000; referencesRequested() < SLUGS.length && Date.now() < until;) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    const requested = page.__requests.map((url) => new URL(url)).filter((url) => url.pathname.endsWith('.mp3'));
    const references = requested.filter((url) => url.pathname.includes('/audio/learner/word-only/'));
    assert.deepEqual(references.map((url) => url.pathname.split('/').pop()).sort(), SLUGS.map((slug) => `${slug}.mp3`).sort());
    for (const url of references) assert.match(url.search, /^\?vtdev=[0-9a-z]+$/);
    const paths = new Set(requested.map((url) => url.pathname.replace(/^\/development\//, '')));
    for (const word of LESSON.words) {
      for (const clip of Object.values(word.audio)) assert.ok(paths.has(clip), `${clip} is prepared`);
      assert.ok(paths.has(word.audio.teaching.replace('audio/teacher/words/', 'audio/learner/sound-word/')));
    }
    for (const clip of ['audio/sounds/score-bell.mp3', 'audio/sounds/mastery-bell.mp3', 'audio/teacher/prompts/i-can-not-hear-you.mp3']) {
      assert.ok(paths.has(clip), `${clip} is prepared`);
    }
    assert.ok(!paths.has('audio/teacher/repeat/ok-one-more-time.mp3'), 'the repeat prompts load when first played');
    assert.ok(await page.evaluate(() => document.body.classList.contains('module1-locked')));
    const lesson = page.__requests.find((url) => url.includes('data/lesson-001.json'));
    assert.ok(lesson);
    assert.deepEqual(playbacks(log), [], 'nothing plays before Start');
  });
});

test('a lesson that cannot be used shows the error line, and Start does nothing', async (t) => {
  const words = LESSON.words;
  const cases = [
    { name: '25 words', body: JSON.stringify({ ...LESSON, words: words.slice(0, 25) }), reason: 'Module 1 requires 26 records.' },
    { name: '27 words', body: JSON.stringify({ ...LESSON, words: [...words, words[0]] }), reason: 'Module 1 requires 26 records.' },
    { name: 'no words member', body: JSON.stringify({ lesson: LESSON.lesson }), reason: 'Module 1 requires 26 records.' },
    { name: 'HTTP 500', body: 'broken', status: 500, reason: 'HTTP 500' },
    { name: 'text that is no JSON', body: '{"words": [', reason: /^\S/ },
  ];
  for (const { name, body, status = 200, reason } of cases) {
    await t.test(name, () => withModule1({
      beforeGoto: (page) => page.route(/\/data\/lesson-001\.json/, (route) => route.fulfill({ status, contentType: 'application/json', body })),
    }, async ({ page, log }) => {
      const board = await readBoard(page);
      assert.ok(board.error.startsWith('Module 1 could not be opened. '), board.error);
      const detail = board.error.slice('Module 1 could not be opened. '.length);
      if (reason instanceof RegExp) assert.match(detail, reason);
      else assert.equal(detail, reason);
      assert.equal(board.cards.length, 0);
      assert.ok(log.find(board.error, { type: 'error' }).length > 0, 'the same text goes to the console');
      await tap(page, '#module1-start-button');
      await page.waitForTimeout(300);
      assert.ok(await page.evaluate(() => document.body.classList.contains('module1-locked')));
      assert.ok(!(await page.evaluate(() => document.body.classList.contains('module1-started'))));
    }));
  }
});
