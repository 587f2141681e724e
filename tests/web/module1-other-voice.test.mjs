// Module 1 with a different synthetic voice (espeak-ng) on the fake
// microphone, saying "ant." for every card. The spoken check tells neither
// voices nor words apart: what the README promises is that any sound that
// is not silence finishes the card, the wrong word by another voice included.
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

test('another voice saying "ant" finishes the ant card and the zebra card alike', (t) => withModule1({}, async ({ page, log }) => {
  await tap(page, '#module1-start-button');
  for (const [card, slug] of [['#b01', 'ant'], ['#b26', 'zebra']]) {
    const from = log.mark();
    await tap(page, card);
    const line = await log.waitFor(matcherLine, { from });
    const [, reference, scoreText, verdict] = matcherLine.exec(line.text);
    const score = Number(scoreText);
    t.diagnostic(line.text);
    assert.equal(reference, `audio/learner/word-only/${slug}.mp3`);
    assert.ok(Number.isFinite(score) && score >= 0 && score < 1.55, line.text);
    assert.equal(verdict, expectedVerdict(score), line.text);
    await page.waitForSelector(`${card}.module1-complete`);
    await page.waitForFunction((selector) => !document.querySelector(`${selector}.module1-operation-active`), card);
  }
  const board = await readBoard(page);
  const finished = board.cards.filter((card) => card.complete).map((card) => card.slug);
  assert.deepEqual(finished, ['ant', 'zebra']);
  assert.deepEqual((await readProgress(page))[1], finished);
}));
