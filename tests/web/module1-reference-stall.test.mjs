// Module 1 with one of the matcher's references held back by the server: only
// the card of that word waits for it. Another card's spoken answer is compared
// at once; the held word's card waits until its reference is given up, then
// goes on as after a failed comparison (the soft child model, a second
// attempt), and that attempt's comparison asks for the reference again; a
// reference the server refused stays failed for the page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { holdRequests } from './support/index.mjs';
import {
  playbacks, readBoard, tap, useModule1Browser, waitForPlayback,
} from './fixtures/module1/module1-page.mjs';

// The child says "zebra." every 1.3 s or so: every capture of a page hears it.
const { withModule1 } = useModule1Browser({
  microphone: { speaker: 'child', text: 'zebra.', repeats: 60, gapSeconds: 0.7 },
  page: { microphone: true },
});

// Ant's reference is the first the page asks for; it is held for the whole test.
const holdAntsReference = { beforeGoto: (page) => holdRequests(page, /\/audio\/learner\/word-only\/ant\.mp3(\?|$)/) };

test('a reference that never arrives holds up no other card', () => withModule1(holdAntsReference, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  const tapAt = log.mark();
  await tap(page, '#b26');
  await waitForPlayback(log, 'audio/teacher/words/z-zebra.mp3', { from: tapAt });
  const line = await log.waitFor(/^\[WordMatcher\] audio\/learner\/word-only\/zebra\.mp3 distance= /, { from: tapAt });
  assert.doesNotMatch(line.text, / different$/, line.text);
  await page.waitForSelector('#b26.module1-complete');
  assert.equal(log.find('Word comparison failed:', { type: 'warning' }).length, 0);
  assert.deepEqual(log.pageErrors(), []);
}));

// Ant's first request is held for good; a later one is answered.
let antRequests = 0;
const holdAntsFirstRequest = {
  beforeGoto: (page) => page.route(/\/audio\/learner\/word-only\/ant\.mp3(\?|$)/, (route) => {
    antRequests += 1;
    return antRequests === 1 ? new Promise(() => {}) : route.fallback();
  }),
};

test('the card whose reference did not arrive goes on as after a failed comparison, and its next comparison asks again', () => withModule1(holdAntsFirstRequest, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  const tapAt = log.mark();
  await tap(page, '#b01');
  const startedAt = await waitForPlayback(log, 'audio/teacher/words/a-ant.mp3', { from: tapAt });
  const failed = await log.waitFor('Word comparison failed:', { from: tapAt, type: 'warning' });
  assert.match(failed.text, /No answer within \d+ ms loading audio\/learner\/word-only\/ant\.mp3/);
  // The second attempt's answer is compared with the reference, asked for anew.
  const line = await log.waitFor(/^\[WordMatcher\] audio\/learner\/word-only\/ant\.mp3 distance= /, { from: tapAt });
  assert.doesNotMatch(line.text, / different$/, line.text);
  await page.waitForSelector('#b01.module1-complete');
  assert.equal(antRequests, 2);
  const round = playbacks(log, startedAt).map(({ source, volume }) => (volume === null ? source : `${source} @${volume}`));
  assert.equal(round[3], 'audio/learner/sound-word/a-ant.mp3 @0.32', round.join('\n'));
  assert.equal(round.filter((source) => /i-can-not-hear-you|can-you-speak-louder/.test(source)).length, 0, round.join('\n'));
  assert.equal(log.find('Word comparison failed:', { from: tapAt, type: 'warning' }).length, 1);
  assert.deepEqual(log.pageErrors(), []);
}));

// Refused, ant's reference stays failed for the page: the second attempt fails
// at once, with the same error, and nothing is counted.
let refusedRequests = 0;
const refuseAntsReference = {
  beforeGoto: (page) => page.route(/\/audio\/learner\/word-only\/ant\.mp3(\?|$)/, (route) => {
    refusedRequests += 1;
    return route.fulfill({ status: 404, body: '' });
  }),
};

test('the card whose reference was refused goes on as after a failed comparison, twice, without asking again', () => withModule1(refuseAntsReference, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  const tapAt = log.mark();
  await tap(page, '#b01');
  const startedAt = await waitForPlayback(log, 'audio/teacher/words/a-ant.mp3', { from: tapAt });
  await log.waitFor(/Playback started \(wait\): audio\/teacher\/prompts\/(i-can-not-hear-you|can-you-speak-louder)\.mp3/, { from: tapAt });
  const round = playbacks(log, startedAt).map(({ source, volume }) => (volume === null ? source : `${source} @${volume}`));
  assert.equal(round.length, 6, round.join('\n'));
  assert.equal(round[3], 'audio/learner/sound-word/a-ant.mp3 @0.32');
  const failures = log.find('Word comparison failed:', { from: tapAt, type: 'warning' });
  assert.equal(failures.length, 2);
  assert.match(failures[0].text, /HTTP 404 loading audio\/learner\/word-only\/ant\.mp3/);
  assert.equal(failures[1].text, failures[0].text);
  assert.equal(refusedRequests, 1);
  const board = await readBoard(page);
  assert.deepEqual({ complete: board.cards[0].complete, disabled: board.cards[0].disabled, strip: board.strip },
    { complete: false, disabled: false, strip: '0 of 26 completed' });
  assert.equal(log.find('[WordMatcher] audio/learner/word-only/ant.mp3').length, 0, 'no score without a reference');
  assert.deepEqual(log.pageErrors(), []);
}));
