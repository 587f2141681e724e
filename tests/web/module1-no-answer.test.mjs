// Module 1 when no answer comes: a silent microphone, a microphone turned off
// at the landing page's gate, and one the browser refuses. Every round then
// runs both attempts and ends with a speak-up prompt; nothing is counted.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  openModule1, playbacks, readBoard, readProgress, tap, useModule1Browser, waitForPlayback,
} from './fixtures/module1/module1-page.mjs';

const session = useModule1Browser({ microphone: { speaker: null, seconds: 30 } });

// Counts the page's microphone requests and every time a card is marked as listening.
function watchMicrophone() {
  window.__microphoneRequests = 0;
  window.__listeningMarks = 0;
  const devices = navigator.mediaDevices;
  if (devices) {
    const original = devices.getUserMedia.bind(devices);
    devices.getUserMedia = (constraints) => {
      window.__microphoneRequests += 1;
      window.__lastConstraints = constraints;
      return original(constraints);
    };
  }
  new MutationObserver((records) => {
    for (const record of records) {
      if (record.target.classList.contains('practice-listening') && !(record.oldValue || '').includes('practice-listening')) {
        window.__listeningMarks += 1;
      }
    }
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['class'], attributeOldValue: true });
}

async function runOneRound(options) {
  const opened = await openModule1(session.browser, session.site, { shortClipsDir: session.dir, initScripts: [watchMicrophone], ...options });
  const { page, log } = opened;
  await tap(page, '#module1-start-button');
  await tap(page, '#b01');
  const startedAt = await waitForPlayback(log, 'audio/teacher/words/a-ant.mp3');
  await log.waitFor(/Playback started \(wait\): audio\/teacher\/prompts\/(i-can-not-hear-you|can-you-speak-louder)\.mp3/);
  await page.waitForFunction(() => !document.querySelector('#b01.module1-operation-active'));
  const round = playbacks(log, startedAt).map(({ source, volume }) => (volume === null ? source : `${source} @${volume}`));
  const watched = await page.evaluate(() => ({
    requests: window.__microphoneRequests, marks: window.__listeningMarks, constraints: window.__lastConstraints,
  }));
  return { ...opened, round, watched };
}

// Both attempts, the child model replayed softly in between, then one speak-up prompt.
function assertTwoAttempts(round) {
  assert.equal(round.length, 6, round.join('\n'));
  assert.equal(round[0], 'audio/teacher/words/a-ant.mp3');
  assert.equal(round[1], 'audio/learner/sound-word/a-ant.mp3');
  assert.match(round[2], /^audio\/learner\/prompts\//);
  assert.equal(round[3], 'audio/learner/sound-word/a-ant.mp3 @0.32');
  assert.match(round[4], /^audio\/learner\/prompts\//);
  assert.match(round[5], /^audio\/teacher\/prompts\/(i-can-not-hear-you|can-you-speak-louder)\.mp3$/);
}

async function assertNothingCounted(page, log) {
  const board = await readBoard(page);
  assert.equal(board.cards[0].complete, false);
  assert.equal(board.cards[0].disabled, false, 'the card stays open');
  assert.equal(board.strip, '0 of 26 completed');
  assert.deepEqual(await readProgress(page), { summary: null, 1: null, 2: null, 3: null });
  assert.deepEqual(log.find('[WordMatcher]'), [], 'no answer, no comparison');
}

test('silence: the second attempt after the soft child model, then a speak-up prompt', async () => {
  const { context, page, log, round, watched } = await runOneRound({ microphone: true });
  try {
    assertTwoAttempts(round);
    assert.equal(watched.requests, 1, 'the second capture reuses the stream');
    assert.equal(watched.marks, 2, 'the card listened twice');
    assert.deepEqual(watched.constraints, { audio: { echoCancellation: true, noiseSuppression: true, autoGainControl: true }, video: false });
    await assertNothingCounted(page, log);
    // A new tap on the same card begins a new round.
    const again = log.mark();
    await tap(page, '#b01');
    await waitForPlayback(log, 'audio/teacher/words/a-ant.mp3', { from: again });
  } finally {
    await context.close();
  }
});

for (const decision of ['denied', 'unavailable']) {
  test(`"${decision}" in session storage: no microphone request, no listening mark`, async () => {
    const { context, page, log, round, watched } = await runOneRound({
      microphone: true, session: { 'veltanor.microphonePermission': decision },
    });
    try {
      assertTwoAttempts(round);
      assert.deepEqual({ requests: watched.requests, marks: watched.marks }, { requests: 0, marks: 0 });
      const warnings = log.find('Voice practice unavailable:', { type: 'warning' });
      assert.equal(warnings.length, 2);
      assert.match(warnings[0].text, /Microphone was disabled at startup\./);
      await assertNothingCounted(page, log);
    } finally {
      await context.close();
    }
  });
}

test('a refused microphone: each capture asks again and gives no answer', async () => {
  const { context, page, log, round, watched } = await runOneRound({
    microphone: false, session: { 'veltanor.microphonePermission': 'granted' },
  });
  try {
    assertTwoAttempts(round);
    assert.equal(watched.requests, 2, 'the page holds no stream after a refusal');
    assert.equal(watched.marks, 0);
    const warnings = log.find('Voice practice unavailable:', { type: 'warning' });
    assert.equal(warnings.length, 2);
    assert.match(warnings[0].text, /NotAllowedError|Permission denied/);
    await assertNothingCounted(page, log);
  } finally {
    await context.close();
  }
});

test('with the speech-prompt switch on, the card also flickers from the pause before the child model to its end', async () => {
  const { context, page, round, watched } = await runOneRound({
    microphone: true,
    session: { 'veltanor.microphonePermission': 'denied' },
    beforeGoto: (page) => page.route(/\/js\/speech-prompt-config\.js/, (route) => route.fulfill({
      status: 200, contentType: 'text/javascript', body: 'window.VelSpeechPromptConfig = { blinkDuringLearnerSpeech: true };',
    })),
  });
  try {
    assertTwoAttempts(round);
    // No capture listens here: the two marks are the two child models, the second one the soft replay.
    assert.equal(watched.marks, 2);
    assert.equal(await page.$('#letters .practice-listening'), null, 'no flicker is left behind');
  } finally {
    await context.close();
  }
});
