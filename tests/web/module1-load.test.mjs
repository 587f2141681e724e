// Module 1 while it loads: the cards' boxes stand before their pictures
// arrive, each picture shows as soon as it is decoded, the board is drawn before its recordings are asked for, a card
// tapped between Start and the opening runs its round to the end, references
// decoded without a sound output score as before, and Start shows only once
// a press on it is handled.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { assertStartWaitsForItsScript, holdRequests, openPage } from './support/index.mjs';
import { playbacks, useModule1Browser, waitForPlayback } from './fixtures/module1/module1-page.mjs';

// A silent microphone: every capture of a round hears nothing.
const session = useModule1Browser({ microphone: { speaker: null, seconds: 30 } });

// Each card's box on the board, in board order.
const cardBoxes = (page) => page.$$eval('#letters > button', (cards) => cards.map((card) => {
  const box = card.getBoundingClientRect();
  return { id: card.id, left: box.left, top: box.top, width: box.width, height: box.height };
}));

test("a card's box has its final size before its picture decodes", async (t) => {
  for (const { section, folder } of [{ section: 1, folder: 'words' }, { section: 2, folder: 'characters' }]) {
    await t.test(`section ${section}`, async () => {
      const { context, page } = await openPage(session.browser);
      try {
        const release = await holdRequests(page, new RegExp(`/images/${folder}/[^/]+\\.webp(\\?|$)`));
        await page.route(/\/development\/audio\/.*\.mp3(\?|$)/, (route) => route.abort());
        await page.goto(new URL(`development/module1.html?devSection=${section}`, session.site.url).href,
          { waitUntil: 'domcontentloaded' });
        await page.waitForFunction(() => document.querySelectorAll('#letters > button').length === 26);
        assert.equal(await page.$$eval('#letters > button > img', (pictures) => pictures.filter((p) => p.complete).length), 0,
          'no picture has arrived yet');
        const before = await cardBoxes(page);
        release();
        await page.waitForFunction(() => Array.from(document.querySelectorAll('#letters > button > img'))
          .every((picture) => picture.complete && picture.naturalWidth > 0));
        await page.evaluate(() => Promise.all(Array.from(document.querySelectorAll('#letters > button > img'), (p) => p.decode())));
        const after = await cardBoxes(page);
        after.forEach((box, i) => {
          for (const side of ['left', 'top', 'width', 'height']) {
            assert.ok(Math.abs(box[side] - before[i][side]) < 0.5,
              `${box.id}: ${side} ${before[i][side]} before its picture, ${box[side]} after`);
          }
          assert.ok(Math.abs(box.height - (box.width * 880) / 590) < 1, `${box.id} has the picture's shape`);
        });
      } finally {
        await context.close();
      }
    });
  }
});

test("a card's picture shows once it is decoded, also while a picture before it is held up", async () => {
  const { context, page } = await openPage(session.browser);
  try {
    const release = await holdRequests(page, /\/images\/words\/ant\.webp(\?|$)/);
    await page.route(/\/development\/audio\/.*\.mp3(\?|$)/, (route) => route.abort());
    await page.goto(new URL('development/module1.html', session.site.url).href, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => document.querySelectorAll('#letters > button > img').length === 26);
    // Every other picture decoded, and a frame after that.
    await page.evaluate(async () => {
      const others = Array.from(document.querySelectorAll('#letters > button > img')).slice(1);
      await Promise.all(others.map((picture) => picture.decode()));
      await new Promise((resolve) => { requestAnimationFrame(() => setTimeout(resolve, 0)); });
    });
    const pending = await page.$$eval('#letters > button > img', (pictures) => pictures
      .filter((picture) => picture.classList.contains('module1-picture-pending'))
      .map((picture) => picture.getAttribute('src')));
    assert.deepEqual(pending, ['images/words/ant.webp'], 'only the held picture waits');
    release();
    await page.waitForFunction(() => !document.querySelector('#letters .module1-picture-pending'));
  } finally {
    await context.close();
  }
});

// Every recording request with the page clock's time, the time the board's
// 26 cards were built and the time of the first frame after that.
function watchBoardAndRequests() {
  const seen = { requests: [], boardBuilt: null, boardFrame: null };
  window.__loading = seen;
  const originalFetch = window.fetch;
  window.fetch = function (input, ...rest) {
    const address = String(input && input.url ? input.url : input);
    if (/(^|\/)audio\//.test(address)) seen.requests.push(performance.now());
    return originalFetch.call(this, input, ...rest);
  };
  new MutationObserver((changes, observer) => {
    if (document.querySelectorAll('#letters > button').length !== 26) return;
    observer.disconnect();
    seen.boardBuilt = performance.now();
    requestAnimationFrame(() => { seen.boardFrame = performance.now(); });
  }).observe(document, { childList: true, subtree: true });
}

test('the board is drawn before its recordings are asked for', async () => {
  const { context, page } = await openPage(session.browser);
  try {
    await page.addInitScript(watchBoardAndRequests);
    await page.goto(new URL('development/module1.html', session.site.url).href, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => window.__loading.requests.length >= 20);
    const seen = await page.evaluate(() => window.__loading);
    assert.ok(seen.boardFrame !== null && seen.requests.every((at) => at > seen.boardFrame),
      `board built at ${seen.boardBuilt}, drawn at ${seen.boardFrame}, first request at ${Math.min(...seen.requests)} ms`);
  } finally {
    await context.close();
  }
});

test('a card tapped between Start and the opening runs its round to the end, and the opening stays silent', () =>
  session.withModule1({ microphone: true }, async ({ page, log }) => {
    await log.waitFor('READY; cached buffers=');
    const from = log.mark();
    // One script, so the card's tap lands while Start still awaits the unlock.
    await page.evaluate(() => {
      document.getElementById('module1-start-button').click();
      document.getElementById('b01').click();
    });
    await waitForPlayback(log, 'audio/teacher/words/a-ant.mp3', { from });
    await log.waitFor(/Playback started \(wait\): audio\/teacher\/prompts\/(i-can-not-hear-you|can-you-speak-louder)\.mp3/,
      { from });
    await page.waitForFunction(() => !document.querySelector('#b01.module1-operation-active'));
    const round = playbacks(log, from).map(({ source, volume }) => (volume === null ? source : `${source} @${volume}`));
    assert.deepEqual(round.map((source) => source.replace(/prompts\/[^/]+\.mp3$/, 'prompts/*')), [
      'audio/teacher/words/a-ant.mp3',
      'audio/learner/sound-word/a-ant.mp3',
      'audio/learner/prompts/*',
      'audio/learner/sound-word/a-ant.mp3 @0.32',
      'audio/learner/prompts/*',
      'audio/teacher/prompts/*',
    ], round.join('\n'));
    assert.deepEqual(log.pageErrors(), []);
  }));

test('a reference decoded without a sound output gives the features and scores of one decoded for playback', () =>
  session.withModule1({}, async ({ page }) => {
    const outcome = await page.evaluate(async () => {
      const { signal } = window.VelWordMatcher;
      // As the matcher decoded its references before, with a playback context (at the recordings' rate).
      const decodeForPlayback = async (url, rate) => {
        const playback = new AudioContext({ sampleRate: rate });
        const bytes = await (await fetch(url)).arrayBuffer();
        const buffer = await playback.decodeAudioData(bytes);
        await playback.close();
        return buffer.getChannelData(0);
      };
      const reference = 'audio/learner/word-only/ant.mp3';
      const before = signal.features(await decodeForPlayback(reference, 44100), 44100);
      const prepared = await window.VelWordMatcher.prepare(reference);
      let largestDifference = 0;
      prepared.forEach((frame, f) => frame.forEach((c, q) => {
        largestDifference = Math.max(largestDifference, Math.abs(c - before[f][q]));
      }));
      const scores = [];
      for (const answer of ['ant', 'cat', 'zebra']) {
        const samples = await decodeForPlayback(`audio/learner/word-only/${answer}.mp3`, 48000);
        scores.push({
          expected: signal.dtw(signal.features(samples, 48000), before),
          score: (await window.VelWordMatcher.compare(samples, 48000, reference)).score,
        });
      }
      return { frames: [prepared.length, before.length], largestDifference, scores };
    });
    assert.equal(outcome.frames[0], outcome.frames[1]);
    assert.ok(outcome.frames[0] > 20, `${outcome.frames[0]} frames`);
    assert.ok(outcome.largestDifference <= 1e-9, `features differ by ${outcome.largestDifference}`);
    for (const { expected, score } of outcome.scores) assert.ok(Math.abs(score - expected) <= 1e-9, `${score} against ${expected}`);
  }));

test('a Start tap made before the lesson has arrived starts the module once the board stands', async () => {
  const { context, page, log } = await openPage(session.browser);
  try {
    const release = await holdRequests(page, /\/data\/lesson-001\.json(\?|$)/);
    await page.goto(new URL('development/module1.html', session.site.url).href, { waitUntil: 'domcontentloaded' });
    await page.click('#module1-start-button', { force: true });
    assert.equal(await page.$$eval('#letters > button', (cards) => cards.length), 0, 'the board is not there yet');
    release();
    await waitForPlayback(log, 'audio/teacher/announcements/let-us-play-words-ready.mp3');
    assert.ok(await page.$eval('body', (body) => body.classList.contains('module1-started')));
  } finally {
    await context.close();
  }
});

test('Start shows only once the page script handles it, so a press on it is never lost', () =>
  assertStartWaitsForItsScript(session.browser, {
    address: new URL('development/module1.html', session.site.url).href,
    script: /\/js\/module1\.js(\?|$)/,
    button: '#module1-start-button',
    opening: /Playback started.*: audio\/teacher\/announcements\/let-us-play-words-ready\.mp3\.$/,
  }));
