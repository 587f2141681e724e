// Module 1, section 3 ("show me") and the module's end: misses recorded in
// the first run, reinforcement runs until one passes without a miss, the
// closing flags and the hand-over to Module 2. Shortened to a few words with
// `depth`; the clips are short stand-ins.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { playbackProbe } from './support/index.mjs';
import {
  SLUGS, SUMMARY_KEY, listKey, playbacks, readBoard, tap, useModule1Browser, waitForPlayback, waitForQuiet,
} from './fixtures/module1/module1-page.mjs';

// Marks every tap on a card in the console, and the module's event with what
// the page holds at that moment (the page is left 1200 ms later).
function logTapsAndEnd() {
  console.log(`[test] page ${location.pathname} search=${location.search} origin=${performance.timeOrigin}`);
  document.addEventListener('click', (event) => {
    const card = event.target.closest && event.target.closest('#letters > button');
    if (card) console.log(`[test] tap ${card.dataset.slug}`);
  }, true);
  document.addEventListener('veltanor:module1-complete', (event) => {
    const keys = ['veltanor.module1.progress.v1', 'veltanor.module1.completed', 'veltanor.module2.unlocked',
      'veltanor.module1.section3.misses', 'veltanor.module1.progress.v1.section.3', 'veltanor.module.current.v1'];
    console.log(`[test] module1-complete ${JSON.stringify({
      at: performance.timeOrigin + performance.now(),
      bubbles: event.bubbles,
      detail: event.detail,
      status: document.getElementById('module1-status').textContent,
      boardChildren: document.getElementById('letters').children.length,
      stored: Object.fromEntries(keys.map((key) => [key, localStorage.getItem(key)])),
      starts: (window.__playback || []).map((record) => record.startedAt),
    })}`);
  });
}

const { withModule1 } = useModule1Browser({ page: { initScripts: [playbackProbe, logTapsAndEnd] } });

const SHOW_ME = /^audio\/teacher\/show-me\/show-me-the-(.+)\.mp3$/;
const sources = (log, from) => playbacks(log, from).map((entry) => entry.source);

// The word asked by the latest "show me the ..." after log index `from`.
async function waitForAsked(log, from) {
  const index = await waitForPlayback(log, 'audio/teacher/show-me/', { from });
  return { slug: SHOW_ME.exec(playbacks(log, index)[0].source)[1], index };
}

async function tapWord(page, log, slug) {
  const from = log.mark();
  await tap(page, `#letters > button[data-slug="${slug}"]`);
  const line = await log.waitFor(`[test] tap ${slug}`, { from });
  return log.lines.indexOf(line);
}

// A wrong choice: "no", "this is" + the chosen word, "now", and the same question again.
async function missAndWait(page, log, chosen, target) {
  const at = await tapWord(page, log, chosen);
  const asked = await waitForAsked(log, at);
  assert.equal(asked.slug, target);
  assert.deepEqual(sources(log, at), [
    'audio/teacher/response-particles/no.mp3', `audio/teacher/this-is/${thisIs(chosen)}`, 'audio/teacher/snippets/now.mp3',
    `audio/teacher/show-me/show-me-the-${target}.mp3`,
  ]);
  await waitForQuiet(page);
}

const ARTICLES = { ant: 'an-', egg: 'an-', orange: 'an-', umbrella: 'an-', ink: '', water: '' };
const thisIs = (slug) => `this-is-${ARTICLES[slug] ?? 'a-'}${slug}.mp3`;

const readStored = (page) => page.evaluate(() => {
  const keys = ['veltanor.module1.progress.v1', 'veltanor.module1.completed', 'veltanor.module2.unlocked',
    'veltanor.module1.section3.misses', 'veltanor.module1.progress.v1.section.3'];
  return Object.fromEntries(keys.map((key) => [key, localStorage.getItem(key)]));
});

// The event, then Module 2's page, opened no sooner than 1200 ms later (a
// busy machine may take longer); resolves what the page held at the event.
async function expectHandOver(log, depth) {
  const line = await log.waitFor('[test] module1-complete ');
  const event = JSON.parse(line.text.slice('[test] module1-complete '.length));
  assert.deepEqual({ bubbles: event.bubbles, detail: event.detail, status: event.status, boardChildren: event.boardChildren },
    { bubbles: false, detail: null, status: 'module 1 complete', boardChildren: 0 });
  assert.equal(event.stored['veltanor.module1.completed'], '1');
  assert.equal(event.stored['veltanor.module2.unlocked'], '1');
  assert.equal(event.stored['veltanor.module1.progress.v1'], null, 'the summary is removed');
  assert.notEqual(event.stored['veltanor.module1.progress.v1.section.3'], null, 'the section lists remain');
  assert.equal(event.stored['veltanor.module.current.v1'], '{"module":2,"section":1}', 'a restart continues in Module 2');
  const opened = await log.waitFor(/^\[test\] page \/development\/module2\.html /);
  assert.match(opened.text, new RegExp(` search=\\?depth=${depth} `), 'the depth goes along');
  const waited = Number(opened.text.split('origin=')[1]) - event.at;
  assert.ok(waited >= 1190, `module2.html opened ${waited} ms after the event`);
  const pages = log.find(/^\[test\] page /).map((entry) => entry.text);
  assert.equal(pages.length, 2, pages.join('\n'));
  return event;
}

test('misses, reinforcement runs until one passes without a miss, then the module ends', () => withModule1({
  query: '?devSection=3&depth=3',
}, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  const opening = await waitForPlayback(log, 'now-it-is-time-for-show-me.mp3');
  const three = SLUGS.slice(0, 3);
  const other = (...not) => three.find((slug) => !not.includes(slug));

  // First run: the first word missed twice, the second once (by tapping a word already found).
  const first = await waitForAsked(log, opening);
  await waitForQuiet(page);
  await missAndWait(page, log, other(first.slug), first.slug);
  await missAndWait(page, log, other(first.slug), first.slug);
  let at = await tapWord(page, log, first.slug);
  const second = await waitForAsked(log, at);
  assert.deepEqual(sources(log, at).slice(0, 2), ['audio/teacher/praises/correct/that-is-correct.mp3', `audio/teacher/this-is/${thisIs(first.slug)}`]);
  assert.deepEqual(JSON.parse((await readStored(page))['veltanor.module1.progress.v1.section.3']), [first.slug]);
  assert.equal((await readBoard(page)).strip, '1 of 3 completed');
  await waitForQuiet(page);
  await missAndWait(page, log, first.slug, second.slug);
  at = await tapWord(page, log, second.slug);
  // A tap while the right answer is being confirmed is ignored.
  await tap(page, `#letters > button[data-slug="${other(second.slug, first.slug)}"]`);
  const third = await waitForAsked(log, at);
  assert.equal(third.slug, other(first.slug, second.slug));
  await waitForQuiet(page);
  at = await tapWord(page, log, third.slug);

  // End of the first run: shake then rainbow, the misses record, the first retry prompt.
  await page.waitForSelector('#board.vel-reward-shake');
  await page.waitForSelector('.vel-reward-rainbow', { state: 'attached' });
  const retry = await waitForPlayback(log, 'i-am-sure-you-can-do-better.mp3', { from: at });
  assert.deepEqual(JSON.parse((await readStored(page))['veltanor.module1.section3.misses']),
    { total: 3, byWord: { [first.slug]: 2, [second.slug]: 1 } });
  await waitForPlayback(log, 'audio/teacher/repeat/', { from: retry });
  assert.match(sources(log, retry)[1],
    /^audio\/teacher\/repeat\/(ok-lets-do-it-again|ok-one-more-time|well-lets-repeat-this)\.mp3$/);
  assert.equal((await readBoard(page)).strip, '3 of 3 completed', 'the strip stays lit');

  // First reinforcement run: three questions, the first word twice; one miss on its first question.
  const asked = [];
  let question = await waitForAsked(log, retry);
  for (let i = 0; i < 3; i += 1) {
    asked.push(question.slug);
    await waitForQuiet(page);
    if (i === 0) await missAndWait(page, log, other(question.slug), question.slug);
    at = await tapWord(page, log, question.slug);
    if (i < 2) question = await waitForAsked(log, at);
  }
  assert.deepEqual([...asked].sort(), [first.slug, first.slug, second.slug].sort());

  // A run of only that run's missed word, opened with the later retry prompt.
  const later = await waitForPlayback(log, 'sorry-but-you-need-to-try-harder.mp3', { from: at });
  question = await waitForAsked(log, later);
  assert.equal(question.slug, asked[0]);
  await waitForQuiet(page);
  at = await tapWord(page, log, question.slug);
  await waitForPlayback(log, 'ok-lets-continue.mp3', { from: at });
  assert.equal(sources(log, at).filter((source) => source.startsWith('audio/teacher/show-me/')).length, 0, 'no further question');
  await expectHandOver(log, 3);
}));

test('a first run without a miss: both rewards, the record of no misses, strong praise, then the hand-over', () => withModule1({
  query: '?devSection=3&depth=1',
}, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  const { slug, index } = await waitForAsked(log, 0);
  assert.equal(slug, 'ant');
  await waitForQuiet(page);
  const at = await tapWord(page, log, 'ant');
  await waitForPlayback(log, 'ok-lets-continue.mp3', { from: at });
  const played = playbacks(log, at);
  const names = played.map((entry) => entry.source);
  assert.deepEqual(names.slice(0, 4), [
    'audio/teacher/praises/correct/that-is-correct.mp3', 'audio/teacher/this-is/this-is-an-ant.mp3',
    'audio/sounds/score-bell.mp3', 'audio/sounds/mastery-bell.mp3',
  ]);
  assert.match(names[4], /strong-praise\/(congratulations-you-have-made-it|wow-you-made-it)\.mp3$/);
  assert.equal(names[5], 'audio/teacher/announcements/ok-lets-continue.mp3');
  const event = await expectHandOver(log, 1);
  const starts = event.starts;
  assert.ok(starts[starts.length - 1] - starts[starts.length - 2] >= 1500, 'ok-lets-continue follows the strong praise after 1500 ms');
  assert.deepEqual(JSON.parse(event.stored['veltanor.module1.section3.misses']), { total: 0, byWord: {} });
  assert.ok(index >= 0);
}));

test('Start with every word of section 3 found goes straight to the module end', () => withModule1({
  query: '?depth=2',
  local: { [SUMMARY_KEY]: JSON.stringify({ section: 3, completed: ['ant', 'boy'] }), [listKey(3)]: JSON.stringify(['ant', 'boy']) },
}, async ({ page, log }) => {
  const from = log.mark();
  await tap(page, '#module1-start-button');
  await expectHandOver(log, 2);
  assert.deepEqual(sources(log, from), [], 'no opening, no reward');
}));

test('a plain visit after the module\'s end: through the checkpoint, show me begins a fresh round', () => withModule1({
  // The module ended once (its lists and flags stay, its summary is gone); a
  // plain visit then replayed section 1, whose summary Start now finds complete.
  query: '?depth=1',
  local: {
    [SUMMARY_KEY]: JSON.stringify({ section: 1, completed: ['ant'] }),
    [listKey(1)]: '["ant"]', [listKey(2)]: '["ant"]', [listKey(3)]: '["ant"]',
    'veltanor.module1.completed': '1', 'veltanor.module2.unlocked': '1',
  },
}, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  const showMe = await waitForPlayback(log, 'audio/teacher/prompts/show-me.mp3');
  const letterAt = await waitForPlayback(log, 'audio/teacher/characters/', { from: showMe });
  const letter = /characters\/([a-z])\.mp3$/.exec(playbacks(log, letterAt)[0].source)[1];
  await waitForQuiet(page);
  await tap(page, `#letters > button[data-letter="${letter}"]`);
  const opening = await waitForPlayback(log, 'now-it-is-time-for-show-me.mp3', { from: letterAt });
  assert.equal((await readStored(page))['veltanor.module1.progress.v1.section.3'], '[]', 'the pictures found before are cleared');
  assert.equal((await readBoard(page)).strip, '0 of 1 completed');
  const question = await waitForAsked(log, opening);
  assert.equal(question.slug, 'ant');
  await waitForQuiet(page);
  const at = await tapWord(page, log, 'ant');
  await waitForPlayback(log, 'that-is-correct.mp3', { from: at });
  // The find is saved once the teacher has named the picture.
  await page.waitForFunction((key) => localStorage.getItem(key) === '["ant"]', listKey(3));
  assert.equal((await readBoard(page)).strip, '1 of 1 completed');
  assert.deepEqual(log.pageErrors(), []);
}));
