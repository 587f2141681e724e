// Module 1, sections 1 and 2, answered by the course's child voice on the fake
// microphone: a spoken answer finishes the card, taps cancel what runs, the
// milestones, and a finished section moving on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { mediaRoot } from './support/index.mjs';
import {
  SLUGS, SUMMARY_KEY, listKey, playbacks, readBoard, readProgress, tap, useModule1Browser, waitForPlayback,
} from './fixtures/module1/module1-page.mjs';

// The child says "ant." every 1.2 s for a minute: every capture of a page hears it.
const { withModule1 } = useModule1Browser({
  microphone: { speaker: 'child', text: 'ant.', repeats: 50, gapSeconds: 0.7 },
  page: { microphone: true },
});

const hasClass = (page, selector, name) => page.$eval(selector, (element, className) => element.classList.contains(className), name);
const matcherLine = /^\[WordMatcher\] (\S+) distance= (\S+) (plausible|uncertain|different)$/;

test('a spoken answer finishes the card: flip, star, light, saved list and summary', () => withModule1({
  // Real recordings; no summary but a full section-1 list, which the first finished card replaces.
  shortClipsDir: null,
  local: { [listKey(1)]: JSON.stringify(SLUGS) },
}, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  await waitForPlayback(log, 'let-us-play-words-ready.mp3');
  const tapAt = log.mark();
  await tap(page, '#b01');
  await waitForPlayback(log, 'audio/teacher/words/a-ant.mp3', { from: tapAt });
  assert.ok(await hasClass(page, '#b01', 'module1-operation-active'), 'the red outline marks the running item');
  assert.equal((await readBoard(page)).status, '', 'a tap during the opening leaves the status line alone');
  await waitForPlayback(log, 'audio/learner/sound-word/a-ant.mp3', { from: tapAt });
  await page.waitForSelector('#b01.practice-listening');
  // As the flip begins (the pointer no longer meets the card once it turns edge-on).
  const flipStart = page.waitForFunction(() => {
    const card = document.getElementById('b01');
    return card.classList.contains('module1-flip') && { hovered: card.matches(':hover'), animation: getComputedStyle(card).animationName };
  }, null, { polling: 'raf' });
  const line = await log.waitFor(matcherLine, { from: tapAt });
  const [, reference, score, verdict] = matcherLine.exec(line.text);
  assert.equal(reference, 'audio/learner/word-only/ant.mp3');
  assert.ok(Number(score) < 1.55 && verdict !== 'different', line.text);
  await page.waitForSelector('#b01.module1-complete .module1-reward');
  assert.deepEqual(await (await flipStart).jsonValue(), { hovered: true, animation: 'module1-card-flip' },
    'the card flips under the pointer that tapped it');
  // Once the flip has played, the finished card bounces under the pointer
  // again, as one restored from storage does.
  await page.waitForSelector('#b01.module1-complete:not(.module1-flip)');
  await page.mouse.move(2, 2);
  await page.hover('#b01', { force: true });
  assert.equal(await page.$eval('#b01', (card) => card.matches(':hover') && getComputedStyle(card).animationName),
    'module1-hover-bounce');
  assert.equal(await page.textContent('#b01 .module1-reward'), '\u2605');
  const board = await readBoard(page);
  assert.deepEqual({ lit: board.lit, strip: board.strip }, { lit: 1, strip: '1 of 26 completed' });
  assert.ok(board.cards[0].disabled);
  assert.deepEqual(await readProgress(page), { summary: { section: 1, completed: ['ant'] }, 1: ['ant'], 2: null, 3: null });
  await waitForPlayback(log, 'audio/teacher/praises/simple-praise/', { from: tapAt });
  await page.waitForFunction(() => !document.querySelector('#b01.module1-operation-active'));
  const played = playbacks(log, tapAt).map((entry) => entry.source);
  assert.ok(!played.some((source) => source.includes('score-bell') || source.includes('listen-and-repeat')),
    `the opening stopped for good: ${played.join(', ')}`);
  assert.ok(!played.some((source) => source.includes('sound-word/') && source !== 'audio/learner/sound-word/a-ant.mp3'), 'no demonstration ran');
  assert.deepEqual(log.pageErrors(), []);
}));

test('a tap while the microphone listens drops the capture and starts the tapped card', () => withModule1({}, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  await tap(page, '#b01');
  await page.waitForSelector('#b01.practice-listening');
  const tapAt = log.mark();
  await tap(page, '#b02');
  assert.equal(await hasClass(page, '#b01', 'practice-listening'), false, 'the flicker stops at once');
  await waitForPlayback(log, 'audio/teacher/words/b-boy.mp3', { from: tapAt });
  await page.waitForSelector('#b02.module1-complete');
  assert.deepEqual(log.find('word-only/ant.mp3 distance=', { from: 0 }), [], 'the dropped capture is never compared');
  assert.equal((await readBoard(page)).cards[0].complete, false);
  assert.deepEqual((await readProgress(page))[1], ['boy']);
}));

test('a tap while an answer is compared: the older item neither finishes its card nor plays a prompt', () => withModule1({
  beforeGoto: async (page) => {
    // Hold the ant reference until the test lets it through.
    page.__releaseReference = null;
    const held = new Promise((resolve) => { page.__releaseReference = resolve; });
    await page.route(/\/audio\/learner\/word-only\/ant\.mp3/, async (route) => {
      await held;
      await route.fulfill({ status: 200, contentType: 'audio/mpeg', body: fs.readFileSync(path.join(mediaRoot, 'development/audio/learner/word-only/ant.mp3')) });
    });
  },
}, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  await tap(page, '#b01');
  await page.waitForSelector('#b01.practice-listening');
  await page.waitForSelector('#b01:not(.practice-listening)');
  // The capture has ended; the comparison waits for the reference.
  const tapAt = log.mark();
  await tap(page, '#b02');
  await waitForPlayback(log, 'audio/teacher/words/b-boy.mp3', { from: tapAt });
  page.__releaseReference();
  await log.waitFor('word-only/ant.mp3 distance=', { from: tapAt });
  await page.waitForSelector('#b02.module1-complete');
  const afterTap = playbacks(log, tapAt).map((entry) => entry.source);
  assert.ok(!afterTap.includes('audio/learner/sound-word/a-ant.mp3'), 'no second attempt for ant');
  assert.equal((await readBoard(page)).cards[0].complete, false, 'ant stays open');
  assert.deepEqual((await readProgress(page))[1], ['boy']);
}));

test('the 5th finished card: praise, then the shake of the board with the score bell', () => withModule1({
  local: { [SUMMARY_KEY]: JSON.stringify({ section: 1, completed: SLUGS.slice(1, 5) }) },
}, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  await tap(page, '#b01');
  const praiseAt = await waitForPlayback(log, 'audio/teacher/praises/simple-praise/');
  await page.waitForSelector('#board.vel-reward-shake');
  await waitForPlayback(log, 'audio/sounds/score-bell.mp3', { from: praiseAt });
  assert.equal((await readBoard(page)).strip, '5 of 26 completed');
  assert.equal(await page.$('.vel-reward-rainbow'), null);
}));

test('the 15th finished card: praise, then the rainbow with the mastery bell', () => withModule1({
  local: { [SUMMARY_KEY]: JSON.stringify({ section: 1, completed: SLUGS.slice(1, 15) }) },
}, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  await tap(page, '#b01');
  const praiseAt = await waitForPlayback(log, 'audio/teacher/praises/simple-praise/');
  await page.waitForSelector('.vel-reward-rainbow', { state: 'attached' });
  await waitForPlayback(log, 'audio/sounds/mastery-bell.mp3', { from: praiseAt });
  assert.equal(await hasClass(page, '#board', 'vel-reward-shake'), false);
}));

test('a finished section moves on: section 1 to section 2, section 2 to the letter checkpoint', () => withModule1({
  query: '?depth=1',
}, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  await tap(page, '#b01');
  await page.waitForSelector('#board.vel-reward-shake');
  assert.equal((await readBoard(page)).cards[0].star, true);
  // The section's reward, then section 2's board, its opening and the demonstration.
  const opening = await waitForPlayback(log, 'now-lets-play-letters.mp3');
  let board = await readBoard(page);
  assert.deepEqual(board.cards.map((card) => [card.label, card.complete]), [['letter a', false]]);
  assert.equal(board.strip, '0 of 1 completed');
  assert.deepEqual((await readProgress(page)).summary, { section: 2, completed: [] });
  await waitForPlayback(log, 'audio/teacher/words/a-ant.mp3', { from: opening });
  await log.waitFor(/Playback started \(wait\): audio\/learner\/prompts\//, { from: opening });
  await page.waitForFunction(() => document.getElementById('module1-status').textContent === 'section 2');
  const tapAt = log.mark();
  await tap(page, '#b01');
  await page.waitForSelector('#b01.module1-complete img.module1-object-reward');
  await page.waitForSelector('.vel-reward-rainbow', { state: 'attached' });
  await waitForPlayback(log, 'now-lets-try-some-letters.mp3', { from: tapAt });
  board = await readBoard(page);
  assert.equal(board.status, 'little character exercise');
  assert.ok(await page.evaluate(() => document.body.classList.contains('module1-checkpoint')));
  assert.deepEqual(await readProgress(page), { summary: { section: 2, completed: ['ant'] }, 1: ['ant'], 2: ['ant'], 3: null });
  assert.deepEqual(log.pageErrors(), []);
}));
