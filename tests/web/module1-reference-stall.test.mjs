// Module 1 with one of the matcher's references held back by the server (it
// never arrives): only the card of that word waits for it. Another card's
// spoken answer is compared at once; the held word's card waits until its
// reference is given up, then goes on as after a failed comparison: the soft
// child model, a second attempt, a speak-up prompt, nothing counted.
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

test('the card whose reference never arrives goes on as after a failed comparison', () => withModule1(holdAntsReference, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  const tapAt = log.mark();
  await tap(page, '#b01');
  const startedAt = await waitForPlayback(log, 'audio/teacher/words/a-ant.mp3', { from: tapAt });
  const failed = await log.waitFor('Word comparison failed:', { from: tapAt, type: 'warning' });
  assert.match(failed.text, /No answer within \d+ ms loading audio\/learner\/word-only\/ant\.mp3/);
  await log.waitFor(/Playback started \(wait\): audio\/teacher\/prompts\/(i-can-not-hear-you|can-you-speak-louder)\.mp3/, { from: tapAt });
  const round = playbacks(log, startedAt).map(({ source, volume }) => (volume === null ? source : `${source} @${volume}`));
  assert.equal(round.length, 6, round.join('\n'));
  assert.equal(round[3], 'audio/learner/sound-word/a-ant.mp3 @0.32');
  // The failure stays: the second attempt fails at once, with the same error.
  const failures = log.find('Word comparison failed:', { from: tapAt, type: 'warning' });
  assert.equal(failures.length, 2);
  assert.equal(failures[1].text, failures[0].text);
  const board = await readBoard(page);
  assert.deepEqual({ complete: board.cards[0].complete, disabled: board.cards[0].disabled, strip: board.strip },
    { complete: false, disabled: false, strip: '0 of 26 completed' });
  assert.equal(log.find('[WordMatcher] audio/learner/word-only/ant.mp3').length, 0, 'no score without a reference');
  assert.deepEqual(log.pageErrors(), []);
}));
