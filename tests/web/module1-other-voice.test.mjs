// Module 1 with a different synthetic voice (espeak-ng) on the fake
// microphone. The check is a forgiving one: what decides is the score against
// the fixed limits, whatever the word, so the card's fate must follow the
// score that the matcher reports.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readBoard, readProgress, tap, useModule1Browser } from './fixtures/module1/module1-page.mjs';

const { withModule1 } = useModule1Browser({
  microphone: { speaker: 'stranger', text: 'ant.', repeats: 40, gapSeconds: 0.7 },
  page: { microphone: true },
});

const matcherLine = /^\[WordMatcher\] (\S+) distance= (\S+) (plausible|uncertain|different)$/;

function expectedVerdict(score) {
  if (score < 1.15) return 'plausible';
  if (score < 1.55) return 'uncertain';
  return 'different';
}

test('another voice saying "ant": each verdict follows its score, and a score below 1.55 finishes the card', (t) => withModule1({}, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  for (const [card, slug] of [['#b01', 'ant'], ['#b26', 'zebra']]) {
    const from = log.mark();
    await tap(page, card);
    const line = await log.waitFor(matcherLine, { from, timeout: 30000 });
    const [, reference, scoreText, verdict] = matcherLine.exec(line.text);
    const score = Number(scoreText);
    t.diagnostic(line.text);
    assert.equal(reference, `audio/learner/word-only/${slug}.mp3`);
    assert.ok(Number.isFinite(score) && score >= 0, line.text);
    assert.equal(verdict, expectedVerdict(score), line.text);
    // Both outcomes end the round's first attempt: a match finishes the card, a miss replays the model softly.
    const outcome = await Promise.race([
      page.waitForSelector(`${card}.module1-complete`, { timeout: 30000 }).then(() => 'finished'),
      log.waitFor('Playback started (volume 0.32)', { from, timeout: 30000 }).then(() => 'second attempt'),
    ]);
    assert.equal(outcome, score < 1.55 ? 'finished' : 'second attempt', line.text);
    await page.waitForFunction((selector) => !document.querySelector(`${selector}.module1-operation-active`), card, { timeout: 30000 });
  }
  const board = await readBoard(page);
  const finished = board.cards.filter((card) => card.complete).map((card) => card.slug);
  assert.deepEqual((await readProgress(page))[1] || [], finished);
}));
