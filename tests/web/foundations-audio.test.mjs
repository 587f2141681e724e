// The audio engine (js/audio.js) in Chromium with real decoding and real
// playback: the site's script and recordings come from the development
// server; short tones made here are answered on the same origin.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  useSiteAndBrowser, launchBrowser, openPage, routePage, routeFile, recordRequests,
  playbackProbe, promiseProbe, makeTempDir, makeToneMp3,
} from './support/index.mjs';

const SHORT_S = 0.4;
const LONG_S = 1.4;
// Long enough that a loaded machine still interrupts it while it sounds.
const SUSTAINED_S = 4;
const PREFIX = /^\[AudioManager\/WebAudio \+\d+ ms\] /;

const session = useSiteAndBrowser();
let dir;
let tones;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

before(async () => {
  dir = makeTempDir();
  tones = {
    short: makeToneMp3(path.join(dir, 'short.mp3'), { seconds: SHORT_S, frequency: 440 }),
    other: makeToneMp3(path.join(dir, 'other.mp3'), { seconds: SHORT_S, frequency: 660 }),
    long: makeToneMp3(path.join(dir, 'long.mp3'), { seconds: LONG_S, frequency: 550 }),
    sustained: makeToneMp3(path.join(dir, 'sustained.mp3'), { seconds: SUSTAINED_S, frequency: 330 }),
  };
});

after(() => {
  fs.rmSync(dir, { recursive: true, force: true });
});

const FIXTURE_HTML = `<!doctype html><html lang="en"><head><meta charset="utf-8">
<title>engine</title><script src="js/audio.js" defer></script></head><body>
<button id="tap">tap</button>
<script>
  // Page code (not a test's evaluate, which carries a user gesture).
  document.getElementById('tap').addEventListener('click', () => {
    AudioManager.unlock().then((running) => console.log('unlock gave ' + running + ', state ' + AudioManager.contextState()));
  });
  if (location.hash === '#prepare-at-load') {
    window.addEventListener('DOMContentLoaded', () => {
      AudioManager.prepare('test-audio/short.mp3').then(() => console.log('prepared, state ' + AudioManager.contextState()));
    });
  }
</script></body></html>`;

/**
 * A fresh page with the engine. routes: { 'test-audio/x.mp3': routeFile options }.
 * initScripts run ahead of the page's own; touchPage false skips evaluating in the page.
 */
async function openEngine({ routes = {}, initScripts = [], hash = '', on = session.browser, touchPage = true } = {}) {
  const { context, page, log } = await openPage(on);
  await page.addInitScript(playbackProbe);
  await page.addInitScript(promiseProbe);
  for (const script of initScripts) await page.addInitScript(script);
  const requests = recordRequests(page);
  const base = new URL('development/', session.site.url);
  const fixture = new URL('foundations-audio.html', base).href;
  await routePage(page, fixture, FIXTURE_HTML);
  const allRoutes = {
    'test-audio/short.mp3': { file: tones.short },
    'test-audio/other.mp3': { file: tones.other },
    'test-audio/long.mp3': { file: tones.long },
    'test-audio/sustained.mp3': { file: tones.sustained },
    'test-audio/broken.mp3': { body: 'these bytes are no recording', contentType: 'audio/mpeg' },
    ...routes,
  };
  for (const [relative, options] of Object.entries(allRoutes)) {
    await routeFile(page, new URL(relative, base).href, options);
  }
  await page.goto(fixture + hash);
  if (touchPage) await page.waitForFunction(() => window.AudioManager);
  const fetched = (relative) => requests.filter((url) => url.split('?')[0] === new URL(relative, base).href);
  return { context, page, log, requests, fetched };
}

function messages(log, type) {
  return log.texts(type).map((text) => text.replace(PREFIX, ''));
}

// Waits until the first recording would have reached its natural end.
async function pastNaturalEnd(page) {
  await page.waitForFunction(() => performance.now() > window.__playback[0].startedAt + window.__playback[0].duration * 1000 + 300);
}

async function settled(page, name, timeout = 10000) {
  await page.waitForFunction((n) => window[n] && window[n].state !== 'pending', name, { timeout });
  return page.evaluate((n) => window[n], name);
}

test('before any use, and the three host markers', async () => {
  for (const marker of [null, '__VELTANOR_HOST__', '__VELTANOR_INTERNALS__', '__VELTANOR_IPC__']) {
    const initScripts = marker ? [`window.${marker} = {};`] : [];
    const { context, page, log } = await openEngine({ initScripts });
    try {
      const before = await page.evaluate(async () => ({
        state: AudioManager.contextState(),
        ready: await AudioManager.ready(),
        isReady: AudioManager.isReady(),
        backend: AudioManager.backend,
        packaged: AudioManager.isPackagedRuntime(),
        cached: AudioManager.cachedCount(),
      }));
      assert.deepEqual(before, {
        state: 'not-created', ready: false, isReady: false, backend: 'web-audio', packaged: marker !== null, cached: 0,
      }, `marker ${marker}`);
      assert.equal(await page.evaluate(() => AudioManager.initialize()), true);
      const where = marker ? ', packaged runtime' : ', browser';
      assert.deepEqual(messages(log, 'log'), [
        'AudioContext created; state=running.',
        `Initialization started (Web Audio${where}).`,
        'READY; cached buffers=0.',
      ]);
      assert.ok(log.texts('log').every((text) => PREFIX.test(text)), log.texts('log').join('\n'));
      assert.deepEqual(await page.evaluate(async () => [AudioManager.isReady(), await AudioManager.ready(), AudioManager.contextState()]),
        [true, true, 'running']);
    } finally {
      await context.close();
    }
  }
});

test('recordings are fetched with the page token and cached under the source as given', async () => {
  const { context, page, log, fetched } = await openEngine();
  try {
    const bell = 'audio/sounds/score-bell.mp3';
    const queried = 'test-audio/short.mp3?take=2';
    await page.evaluate(async ([a, b]) => { await AudioManager.prepare(a); await AudioManager.prepare(b); }, [bell, queried]);
    const [bellUrl] = fetched(bell);
    const [queriedUrl] = fetched('test-audio/short.mp3');
    const token = new URL(bellUrl).searchParams.get('vtdev');
    assert.match(token, /^[0-9a-z]+$/);
    assert.ok(Math.abs(parseInt(token, 36) - Date.now()) < 60000, `token ${token} is not the load time`);
    assert.ok(bellUrl.endsWith(`/development/${bell}?vtdev=${token}`), bellUrl);
    assert.ok(queriedUrl.endsWith(`/development/test-audio/short.mp3?take=2&vtdev=${token}`), queriedUrl);
    assert.ok(messages(log, 'log').some((m) => /^Decoded audio\/sounds\/score-bell\.mp3 \(\d+\.\d\d s\)\.$/.test(m)), messages(log, 'log').join('\n'));

    // Cached under the source exactly as passed: no second fetch.
    const cached = await page.evaluate(async ([a, b]) => {
      await AudioManager.prepare(a);
      await AudioManager.prepare(b);
      return AudioManager.cachedCount();
    }, [bell, queried]);
    assert.equal(cached, 2);
    assert.equal(fetched(bell).length + fetched('test-audio/short.mp3').length, 2);

    const afterRelease = await page.evaluate(([a]) => {
      AudioManager.releaseSource('test-audio/never-loaded.mp3');
      const unchanged = AudioManager.cachedCount();
      AudioManager.releaseSource(a);
      return [unchanged, AudioManager.cachedCount()];
    }, [bell]);
    assert.deepEqual(afterRelease, [2, 1]);
    assert.ok(messages(log, 'log').includes('Released buffer: test-audio/never-loaded.mp3.'));

    // A new page load draws a new token.
    await sleep(5);
    await page.reload();
    await page.waitForFunction(() => window.AudioManager);
    await page.evaluate((a) => AudioManager.prepare(a), bell);
    const tokens = fetched(bell).map((url) => new URL(url).searchParams.get('vtdev'));
    assert.equal(tokens.length, 2);
    assert.notEqual(tokens[0], tokens[1]);
  } finally {
    await context.close();
  }
});

test('prepare shares one load; empty sources are refused without superseding', async () => {
  const { context, page, log, fetched } = await openEngine();
  try {
    const shared = await page.evaluate(async () => {
      const first = AudioManager.prepare('test-audio/short.mp3');
      const second = AudioManager.prepare('test-audio/short.mp3');
      const buffers = await Promise.all([first, second]);
      return { same: first === second, sameBuffer: buffers[0] === buffers[1] };
    });
    assert.deepEqual(shared, { same: true, sameBuffer: true });
    assert.equal(fetched('test-audio/short.mp3').length, 1);
    assert.equal(messages(log, 'log').filter((m) => m === 'Loading and decoding test-audio/short.mp3.').length, 1);

    const refusals = await page.evaluate(async () => {
      window.sounding = track(AudioManager.playAndWait('test-audio/short.mp3'));
      const errors = [];
      for (const call of [
        () => AudioManager.prepare(''),
        () => AudioManager.play(''),
        () => AudioManager.playAndWait(null),
        () => AudioManager.playAndWaitAtVolume(undefined, 1),
      ]) {
        try { await call(); errors.push('resolved'); } catch (error) { errors.push(error.message); }
      }
      return errors;
    });
    assert.deepEqual(refusals, [
      'AudioManager.prepare requires an audio source.',
      'AudioManager.play requires an audio source.',
      'AudioManager.playAndWait requires an audio source.',
      'AudioManager.playAndWaitAtVolume requires an audio source.',
    ]);
    const sounding = await settled(page, 'sounding');
    assert.deepEqual([sounding.state, sounding.value], ['resolved', true]);
  } finally {
    await context.close();
  }
});

test('initialize loads each distinct source once and survives a broken one', async () => {
  const { context, page, log, fetched } = await openEngine();
  try {
    const result = await page.evaluate(() => AudioManager.initialize([
      'test-audio/short.mp3', '', 'test-audio/short.mp3', 'test-audio/broken.mp3', null, 'test-audio/other.mp3',
    ]));
    assert.equal(result, true);
    assert.equal(fetched('test-audio/short.mp3').length, 1);
    assert.equal(fetched('test-audio/other.mp3').length, 1);
    assert.equal(fetched('test-audio/broken.mp3').length, 1);
    assert.equal(await page.evaluate(() => AudioManager.cachedCount()), 2);
    assert.ok(messages(log, 'warning').some((m) => m.startsWith('Could not prepare test-audio/broken.mp3.')), messages(log, 'warning').join('\n'));
    assert.ok(messages(log, 'log').includes('READY; cached buffers=2.'));

    // The broken source is not remembered: a playback loads it again, then fails.
    const replay = await page.evaluate(async () => {
      try { await AudioManager.playAndWait('test-audio/broken.mp3'); return 'resolved'; } catch (error) { return 'rejected'; }
    });
    assert.equal(replay, 'rejected');
    assert.equal(fetched('test-audio/broken.mp3').length, 2);
    assert.ok(messages(log, 'warning').some((m) => m.startsWith('Playback failed for test-audio/broken.mp3.')));
  } finally {
    await context.close();
  }
});

test('a second initialize waits for the first one still loading', async () => {
  const { context, page, log } = await openEngine({ routes: { 'test-audio/slow.mp3': { file: tones.short, delayMs: 700 } } });
  try {
    const order = await page.evaluate(async () => {
      const first = track(AudioManager.initialize(['test-audio/slow.mp3']));
      const secondResult = await AudioManager.initialize(['test-audio/short.mp3']);
      return { secondResult, first: first.state, cached: AudioManager.cachedCount() };
    });
    assert.deepEqual(order, { secondResult: true, first: 'resolved', cached: 2 });
    assert.equal(messages(log, 'log').filter((m) => m.startsWith('Initialization started')).length, 1);
  } finally {
    await context.close();
  }
});

test('a playback asked for right after its list is loaded first; the list waits for it', async () => {
  const list = Array.from({ length: 8 }, (_, i) => `test-audio/listed-${i}.mp3`);
  const { context, page, requests } = await openEngine({
    routes: Object.fromEntries([...list, 'test-audio/first.mp3'].map((source) => [source, { file: tones.short }])),
  });
  try {
    let release;
    const released = new Promise((resolve) => { release = resolve; });
    await page.route(/\/test-audio\/first\.mp3/, async (route) => {
      await released;
      await route.fallback();
    });
    await page.evaluate((sources) => {
      window.listed = track(AudioManager.initialize(sources));
      window.first = track(AudioManager.playAndWait('test-audio/first.mp3'));
    }, [list[0], 'test-audio/first.mp3', ...list.slice(1)]);
    const recordings = () => requests.filter((url) => url.includes('/test-audio/')).map((url) => url.split('?')[0].split('/').pop());
    while (!recordings().length) await sleep(20);
    // While its answer is held, nothing else of the list is asked for.
    await sleep(700);
    assert.deepEqual(recordings(), ['first.mp3']);
    release();
    assert.equal((await settled(page, 'first')).value, true);
    assert.equal((await settled(page, 'listed')).value, true);
    assert.deepEqual(recordings().sort(), ['first.mp3', ...list.map((source) => source.split('/').pop())].sort(),
      'each recording fetched once');
  } finally {
    await context.close();
  }
});
test('of two requests made in one task only the second plays', async () => {
  for (const cached of [true, false]) {
    const { context, page } = await openEngine();
    try {
      await page.evaluate(async (warm) => {
        if (warm) await AudioManager.prepare('test-audio/short.mp3');
        window.first = track(AudioManager.playAndWait('test-audio/short.mp3'));
        window.second = track(AudioManager.playAndWait('test-audio/short.mp3'));
      }, cached);
      const second = await settled(page, 'second');
      const first = await page.evaluate(() => window.first);
      const playback = await page.evaluate(() => window.__playback);
      assert.deepEqual([first.state, first.value], ['resolved', false], `cached ${cached}`);
      assert.deepEqual([second.state, second.value], ['resolved', true]);
      assert.equal(playback.length, 1, 'one sound');
      // Audio time, not wall time, ends a recording: under load it may run ahead.
      assert.ok(second.at - playback[0].startedAt >= SHORT_S * 1000 * 0.5, 'resolved at the end of the recording');
    } finally {
      await context.close();
    }
  }
});

test('stop silences a sounding playAndWait at once and it never settles', async () => {
  const { context, page } = await openEngine();
  try {
    await page.evaluate(async () => {
      await AudioManager.prepare('test-audio/sustained.mp3');
      window.waiting = track(AudioManager.playAndWait('test-audio/sustained.mp3'));
    });
    await page.waitForFunction(() => window.__playback.length === 1);
    await sleep(200);
    await page.evaluate(() => AudioManager.stop());
    await page.waitForFunction(() => window.__playback[0].endedAt !== null);
    const [record] = await page.evaluate(() => window.__playback);
    assert.ok(record.endedAt - record.stoppedAt < 250, 'ended right after stop');
    assert.notEqual(record.stoppedAt, null, 'stopped while it sounded');
    await pastNaturalEnd(page);
    assert.equal((await page.evaluate(() => window.waiting)).state, 'pending');

    // The engine goes on normally afterwards.
    assert.equal(await page.evaluate(() => AudioManager.playAndWait('test-audio/short.mp3')), true);
  } finally {
    await context.close();
  }
});

test('stop while a request loads: it resolves false and nothing sounds', async () => {
  const { context, page } = await openEngine({ routes: { 'test-audio/slow.mp3': { file: tones.short, delayMs: 500 } } });
  try {
    await page.evaluate(() => {
      window.loading = track(AudioManager.playAndWait('test-audio/slow.mp3'));
      AudioManager.stop();
    });
    const loading = await settled(page, 'loading');
    assert.deepEqual([loading.state, loading.value], ['resolved', false]);
    await sleep(100);
    assert.equal((await page.evaluate(() => window.__playback)).length, 0);
    assert.equal(await page.evaluate(() => AudioManager.cachedCount()), 1, 'the load itself completed');
  } finally {
    await context.close();
  }
});

test('a newer request cuts the sounding one only when it is ready to start', async () => {
  const { context, page } = await openEngine({ routes: { 'test-audio/slow.mp3': { file: tones.short, delayMs: 500 } } });
  try {
    await page.evaluate(async () => {
      await AudioManager.prepare('test-audio/sustained.mp3');
      window.older = track(AudioManager.playAndWait('test-audio/sustained.mp3'));
    });
    await page.waitForFunction(() => window.__playback.length === 1);
    await page.evaluate(() => { window.newer = track(AudioManager.play('test-audio/slow.mp3')); });
    const newer = await settled(page, 'newer');
    const [older, started] = await page.evaluate(() => window.__playback);
    assert.deepEqual([newer.state, newer.value], ['resolved', true]);
    assert.notEqual(older.stoppedAt, null);
    assert.ok(older.stoppedAt - older.startedAt >= 450, 'the older one sounded while the newer loaded');
    assert.ok(Math.abs(older.stoppedAt - started.startedAt) < 50, 'and stopped when the newer started');
    assert.ok(newer.at - started.startedAt < 50, 'play resolves at the start');
    await pastNaturalEnd(page);
    assert.equal((await page.evaluate(() => window.older)).state, 'pending');
  } finally {
    await context.close();
  }
});

test('a newer request that fails leaves the older recording to its end', async () => {
  const { context, page, log } = await openEngine({ routes: { 'test-audio/missing.mp3': { status: 404, body: 'gone' } } });
  try {
    await page.evaluate(async () => {
      await AudioManager.prepare('test-audio/long.mp3');
      window.older = track(AudioManager.playAndWait('test-audio/long.mp3'));
    });
    await page.waitForFunction(() => window.__playback.length === 1);
    await page.evaluate(() => { window.failing = track(AudioManager.play('test-audio/missing.mp3')); });
    const failing = await settled(page, 'failing');
    assert.deepEqual([failing.state, failing.error], ['rejected', 'HTTP 404 while loading test-audio/missing.mp3']);
    const older = await settled(page, 'older');
    const [record] = await page.evaluate(() => window.__playback);
    assert.deepEqual([older.state, older.value], ['resolved', true]);
    assert.equal(record.stoppedAt, null);
    assert.ok(record.endedAt - record.startedAt >= LONG_S * 1000 * 0.5, 'played to its end');
    const warnings = messages(log, 'warning');
    assert.ok(warnings.some((m) => m.startsWith('Could not prepare test-audio/missing.mp3.')), warnings.join('\n'));
    assert.ok(warnings.some((m) => m.startsWith('Playback failed for test-audio/missing.mp3.')));
  } finally {
    await context.close();
  }
});

test('playAndWaitAtVolume clamps its level and logs the level used', async () => {
  const { context, page, log } = await openEngine();
  try {
    await page.evaluate(() => AudioManager.prepare('test-audio/short.mp3'));
    const cases = [[2, 1, '1'], [-1, 0, '0'], ['loud', 1, '1'], [0.32, 0.32, '0.32'], ['0.5', 0.5, '0.5']];
    for (const [volume, level, text] of cases) {
      const from = log.mark();
      const [result, elapsed] = await page.evaluate(async (v) => {
        const start = performance.now();
        const value = await AudioManager.playAndWaitAtVolume('test-audio/short.mp3', v);
        return [value, performance.now() - start];
      }, volume);
      assert.equal(result, true, `volume ${volume}`);
      assert.ok(elapsed >= SHORT_S * 1000 * 0.5, 'resolves at the end, silent or not');
      await log.waitFor(`Playback started (volume ${text}): test-audio/short.mp3.`, { from, timeout: 1000 });
      const gain = await page.evaluate(() => window.__playback.at(-1).gain);
      assert.ok(Math.abs(gain - level) < 1e-6, `gain ${gain} for volume ${volume}`);
    }
    // Its failures are not logged as playback failures.
    const from = log.mark();
    await assert.rejects(page.evaluate(() => AudioManager.playAndWaitAtVolume('test-audio/broken.mp3', 1)));
    assert.equal(log.find('Playback failed', { from }).length, 0);
    assert.equal(log.find('Could not prepare test-audio/broken.mp3.', { from }).length, 1);
  } finally {
    await context.close();
  }
});

test('release stops, forgets everything and starts afresh on next use', async () => {
  const { context, page, log, fetched } = await openEngine();
  try {
    await page.evaluate(async () => {
      await AudioManager.initialize(['test-audio/sustained.mp3']);
      window.waiting = track(AudioManager.playAndWait('test-audio/sustained.mp3'));
    });
    await page.waitForFunction(() => window.__playback.length === 1);
    const state = await page.evaluate(async () => {
      AudioManager.release();
      return {
        state: AudioManager.contextState(), cached: AudioManager.cachedCount(),
        isReady: AudioManager.isReady(), ready: await AudioManager.ready(),
      };
    });
    assert.deepEqual(state, { state: 'not-created', cached: 0, isReady: false, ready: false });
    assert.ok(messages(log, 'log').includes('Released.'));
    assert.notEqual((await page.evaluate(() => window.__playback))[0].stoppedAt, null, 'silenced');
    assert.equal(await page.evaluate(() => AudioManager.playAndWait('test-audio/short.mp3')), true);
    await pastNaturalEnd(page);
    assert.equal((await page.evaluate(() => window.waiting)).state, 'pending');
    assert.equal(messages(log, 'log').filter((m) => m.startsWith('AudioContext created')).length, 2);
    assert.equal(await page.evaluate(() => AudioManager.initialize(['test-audio/sustained.mp3'])), true);
    assert.equal(fetched('test-audio/sustained.mp3').length, 2, 'the cache was emptied');
    assert.equal(messages(log, 'log').filter((m) => m.startsWith('Initialization started')).length, 2);
  } finally {
    await context.close();
  }
});

test('a platform without Web Audio: requests fail, initialize still resolves', async () => {
  const { context, page, log } = await openEngine({ initScripts: ['delete window.AudioContext; delete window.webkitAudioContext;'] });
  try {
    const outcome = await page.evaluate(async () => {
      const reason = async (promise) => { try { await promise; return 'resolved'; } catch (error) { return error.message; } };
      return {
        unlock: await reason(AudioManager.unlock()),
        prepare: await reason(AudioManager.prepare('test-audio/short.mp3')),
        play: await reason(AudioManager.play('test-audio/short.mp3')),
        initialize: await AudioManager.initialize(['test-audio/short.mp3']),
        state: AudioManager.contextState(),
      };
    });
    const unsupported = 'Web Audio API is not supported in this environment.';
    assert.deepEqual(outcome, { unlock: unsupported, prepare: unsupported, play: unsupported, initialize: true, state: 'not-created' });
    const warnings = messages(log, 'warning');
    assert.ok(warnings.some((m) => m.startsWith('AudioContext could not resume during initialization.')), warnings.join('\n'));
    assert.ok(warnings.some((m) => m.startsWith('Could not prepare test-audio/short.mp3.')));
  } finally {
    await context.close();
  }
});

test('without autoplay the context waits for a tap, and unlock from the tap resumes it', async () => {
  const strict = await launchBrowser({ autoplay: false });
  try {
    // Only console lines and real clicks here: a test's evaluate would count as a gesture.
    const { context, page, log } = await openEngine({ on: strict, hash: '#prepare-at-load', touchPage: false });
    await log.waitFor('prepared, state suspended');
    await page.click('#tap');
    await log.waitFor('unlock gave true, state running');
    assert.ok(messages(log, 'log').includes('AudioContext resumed; state=running.'));
    await context.close();
  } finally {
    await strict.close();
  }
});
