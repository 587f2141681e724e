// The landing page: root redirect, microphone gate, the three-scene story with
// its wait rule, the question loop and the road into Module 1. Recordings are
// short real MP3 tones served in place of the voices, so every wait is known.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { useSiteAndBrowser, openPage, makeTempDir, makeToneMp3, makeToneWav } from './support/index.mjs';

const CLIP_SECONDS = {
  'learner/entrance/i-go-to-school.mp3': 1.0,
  'learner/entrance/lets-go.mp3': 0.3,
  'teacher/entrance/are-you-ready.mp3': 2.5,
  'teacher/entrance/take-your-time.mp3': 0.3,
  'teacher/entrance/sawasdee-welcome.mp3': 0.6,
  'learner/entrance/no-not-yet.mp3': 0.3,
  'learner/entrance/yes-ready.mp3': 0.3,
};

const THAI_GATE_MESSAGE = 'เวลทานอร์จะตอบสนองต่อคำตอบที่พูดออกมา โปรดอนุญาตให้ใช้ไมโครโฟนก่อนดำเนินการต่อ';
const THAI_GATE_LABEL = 'อนุญาตให้ใช้ไมโครโฟนและดำเนินการต่อ';

const dir = makeTempDir();
// A fake microphone, so that a context granted the microphone gets a stream.
const silence = path.join(dir, 'silence.wav');
const clipFiles = {};

// Registered first, so that the recordings exist before the browser starts.
before(() => {
  for (const [name, seconds] of Object.entries(CLIP_SECONDS)) {
    clipFiles[name] = makeToneMp3(path.join(dir, name.replace(/\//g, '-')), { seconds, frequency: 330, volume: 0.3 });
  }
  makeToneWav(silence, { seconds: 1, frequency: 0 });
});

const session = useSiteAndBrowser({ microphoneWav: silence });

// Registered after the session's own hook, so it runs once the browser is closed.
after(() => {
  fs.rmSync(dir, { recursive: true, force: true });
});

const landingUrl = () => new URL('development/index.html', session.site.url).href;

// Heading texts with the page clock's time at which each appeared, and when
// the introduction was shown and Start enabled.
function recordHeadings() {
  window.__headings = [];
  window.__moments = {};
  document.addEventListener('DOMContentLoaded', () => {
    const heading = document.getElementById('message');
    if (!heading) return;
    new MutationObserver(() => {
      window.__headings.push({ at: performance.now(), text: heading.textContent });
    }).observe(heading, { childList: true, characterData: true, subtree: true });
    const introduction = document.getElementById('introduction');
    const start = document.getElementById('startButton');
    new MutationObserver(() => {
      if (!introduction.hidden && window.__moments.introductionShown === undefined) window.__moments.introductionShown = performance.now();
      if (!start.disabled && window.__moments.startEnabled === undefined) window.__moments.startEnabled = performance.now();
    }).observe(document.body, { attributes: true, subtree: true, attributeFilter: ['hidden', 'disabled'] });
  });
}

// When each recording really started, with its length.
function recordPlaybackStarts() {
  window.__starts = [];
  const original = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    window.__starts.push({ at: performance.now(), seconds: this.buffer ? this.buffer.duration : null });
    return original.apply(this, args);
  };
}

// Counts microphone tracks that were handed out and are still live.
function watchMicrophoneTracks() {
  window.__tracks = [];
  const devices = navigator.mediaDevices;
  if (!devices) return;
  const original = devices.getUserMedia.bind(devices);
  devices.getUserMedia = async (constraints) => {
    const stream = await original(constraints);
    window.__tracks.push(...stream.getTracks());
    return stream;
  };
}

async function openLanding({ microphone = true, audio = true, initScripts = [], blocked = [], ...options } = {}) {
  const opened = await openPage(session.browser, { microphone, ...options });
  const { page } = opened;
  for (const address of blocked) await page.route(address, (route) => route.fulfill({ status: 404, body: '' }));
  await page.addInitScript(recordHeadings);
  await page.addInitScript(watchMicrophoneTracks);
  await page.addInitScript(recordPlaybackStarts);
  for (const script of initScripts) await page.addInitScript(...[script].flat());
  await page.route('**/development/audio/**', (route) => {
    const name = new URL(route.request().url()).pathname.replace(/^.*\/development\/audio\//, '');
    const file = audio ? clipFiles[name] : undefined;
    if (!file) return route.fulfill({ status: 404, body: '' });
    return route.fulfill({ status: 200, contentType: 'audio/mpeg', body: fs.readFileSync(file) });
  });
  // Module 1 itself is not under test here: a stub page marks the arrival.
  await page.route('**/development/module1.html*', (route) =>
    route.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><title>module 1</title>' }));
  await page.goto(landingUrl());
  return opened;
}

// The microphone button pulses, so it never counts as "stable": click it where it is.
async function passGate(page) {
  await page.click('#microphoneGateButton', { force: true });
  await page.waitForSelector('#introduction:not([hidden])');
}

async function decodedMs(page, clip) {
  return page.evaluate(async (source) => {
    const buffer = await window.AudioManager.prepare(source);
    return Math.ceil(buffer.duration * 1000) + 120;
  }, `audio/${clip}`);
}

const headings = (page) => page.evaluate(() => window.__headings);

function gapBetween(list, fromText, toText, startIndex = 0) {
  const from = list.findIndex((entry, i) => i >= startIndex && entry.text === fromText);
  const to = list.findIndex((entry, i) => i > from && entry.text === toText);
  assert.ok(from >= 0 && to > from, `headings ${fromText} → ${toText} in ${JSON.stringify(list.map((e) => e.text))}`);
  return { gap: list[to].at - list[from].at, next: to };
}

// Timers only ever fire late, and on a busy machine by a lot: the lower bound
// is tight, the upper one loose (up to twice the wait) but still finite.
function assertAbout(actual, expected, label) {
  const slack = Math.max(1500, expected);
  assert.ok(actual >= expected - 40 && actual <= expected + slack, `${label}: ${Math.round(actual)} ms, expected about ${expected} ms`);
}

test('the root page lands on the landing page and Back does not return to it', async () => {
  const { context, page } = await openPage(session.browser);
  try {
    const start = new URL('development/about.html', session.site.url).href;
    await page.goto(start);
    await page.goto(session.site.url);
    await page.waitForURL(landingUrl());
    await page.goBack();
    assert.equal(page.url(), start);
  } finally {
    await context.close();
  }
});

// A missing address is answered with the root page, whatever its folder: the
// redirect must not be resolved against that folder. The refresh alone (no
// script) must get there too.
describe('a missing address lands on the landing page in one step', { concurrency: true }, () => {
  const missing = ['missing.html', 'development/module9.html', 'development/audio/gone/deeper.mp3?v=2'];
  for (const javaScriptEnabled of [true, false]) {
    for (const address of missing) {
      test(`/${address}${javaScriptEnabled ? '' : ', by the refresh alone'}`, async () => {
        const { context, page } = await openPage(session.browser, { javaScriptEnabled });
        try {
          // Where the redirect leads is what matters here, not the landing page itself.
          await page.route(landingUrl(), (route) => route.fulfill({ contentType: 'text/html', body: '<title>landing</title>' }));
          const visited = [];
          page.on('framenavigated', (frame) => { if (frame === page.mainFrame()) visited.push(frame.url()); });
          await page.goto(new URL(address, session.site.url).href, { waitUntil: 'commit' });
          await page.waitForURL(landingUrl());
          await new Promise((resolve) => setTimeout(resolve, 1500));
          assert.deepEqual(visited, [new URL(address, session.site.url).href, landingUrl()]);
        } finally {
          await context.close();
        }
      });
    }
  }
});

describe('the microphone gate', { concurrency: true }, () => {
  const cases = [
    { name: 'allowing', microphone: true, expected: 'granted' },
    { name: 'refusing', microphone: false, expected: 'denied' },
    {
      name: 'a browser without media devices',
      microphone: false,
      expected: 'unavailable',
      initScripts: [() => { Object.defineProperty(Navigator.prototype, 'mediaDevices', { get: () => undefined }); }],
    },
  ];
  for (const { name, microphone, expected, initScripts } of cases) {
    test(`${name} stores "${expected}", keeps no stream and goes on to "i go to school"`, async () => {
      const { context, page, log } = await openLanding({ microphone, initScripts });
      try {
        assert.equal(await page.isDisabled('#startButton'), true);
        await passGate(page);
        assert.equal(await page.evaluate(() => sessionStorage.getItem('veltanor.microphonePermission')), expected);
        assert.equal(await page.isHidden('#microphoneGate'), true);
        assert.equal(await page.isDisabled('#microphoneGateButton'), true);
        const live = await page.evaluate(() => window.__tracks.filter((track) => track.readyState !== 'ended').length);
        assert.equal(live, 0);
        assert.equal(await page.evaluate(() => window.__tracks.length), expected === 'granted' ? 1 : 0);

        // Start stays disabled while "i go to school" plays, then takes the focus.
        await log.waitFor('Playback started: audio/learner/entrance/i-go-to-school.mp3');
        await page.waitForSelector('#startButton:not([disabled])');
        const clipMs = await decodedMs(page, 'learner/entrance/i-go-to-school.mp3');
        const [moments, starts] = await page.evaluate(() => [window.__moments, window.__starts]);
        assert.equal(starts.length, 1);
        assert.ok(starts[0].at > moments.introductionShown);
        assertAbout(moments.startEnabled - starts[0].at, clipMs, 'Start enabled after the clip');
        assert.equal(await page.evaluate(() => document.activeElement && document.activeElement.id), 'startButton');
        assert.equal(await page.textContent('#message'), 'i go to school');
        if (expected === 'denied') assert.ok(log.find('Microphone permission was not granted:'));
      } finally {
        await context.close();
      }
    });
  }

  // The language comes from the language object alone: without the course
  // script the stored Thai choice still holds.
  test('without the course script a stored Thai choice still speaks Thai', async () => {
    const { context, page, log } = await openLanding({
      initScripts: [() => localStorage.setItem('vel-tanor-language-manual', 'th')],
      blocked: ['**/development/js/course.js'],
    });
    try {
      assert.equal(await page.evaluate(() => typeof window.VelCourse), 'undefined');
      assert.equal(await page.textContent('#microphoneGateMessage'), THAI_GATE_MESSAGE);
      assert.equal(await page.getAttribute('#microphoneGateButton', 'aria-label'), THAI_GATE_LABEL);
      assert.equal(await page.getAttribute('#languageFlag', 'aria-label'), 'Switch to English');
      assert.deepEqual(log.pageErrors(), []);
    } finally {
      await context.close();
    }
  });

  test('in Thai the gate speaks Thai while the story stays English', async () => {
    const { context, page } = await openLanding({ locale: 'th-TH' });
    try {
      assert.equal(await page.textContent('#microphoneGateMessage'), THAI_GATE_MESSAGE);
      assert.equal(await page.getAttribute('#microphoneGateButton', 'aria-label'), THAI_GATE_LABEL);
      assert.equal(await page.getAttribute('#languageFlagImage', 'src'), 'images/flags/en.svg');
      assert.equal(await page.getAttribute('#languageFlagImage', 'alt'), 'British flag');
      assert.equal(await page.getAttribute('#languageFlag', 'aria-label'), 'Switch to English');
      await passGate(page);
      assert.equal(await page.textContent('#message'), 'i go to school');
      assert.equal(await page.textContent('#startButton'), "let's go");
    } finally {
      await context.close();
    }
  });
});

// What the page asks for while it loads: every recording request and audio
// context with the page clock's time, what of them had happened once the
// page's load handlers had run, and when the first frame was drawn.
function watchPreparation() {
  const seen = { requests: [], contexts: [], atLoad: null, firstFrame: null };
  window.__preparation = seen;
  const originalFetch = window.fetch;
  window.fetch = function (input, ...rest) {
    const address = String(input && input.url ? input.url : input);
    if (/(^|\/)audio\//.test(address)) seen.requests.push({ at: performance.now(), address });
    return originalFetch.call(this, input, ...rest);
  };
  const Original = window.AudioContext;
  window.AudioContext = class extends Original {
    constructor(...args) {
      super(...args);
      seen.contexts.push(performance.now());
    }
  };
  // A window listener runs after the page's own listener on the document.
  window.addEventListener('DOMContentLoaded', () => {
    seen.atLoad = { requests: seen.requests.length, contexts: seen.contexts.length };
  });
  requestAnimationFrame(() => { seen.firstFrame = performance.now(); });
  // A task queued right after the page's own first-frame callback: it stands
  // for a timer that comes due while that frame is drawn.
  const originalFrame = window.requestAnimationFrame;
  window.requestAnimationFrame = function (callback) {
    return originalFrame.call(this, (...args) => {
      callback(...args);
      if (seen.turnAfterFrame === undefined) {
        seen.turnAfterFrame = null;
        setTimeout(() => { seen.turnAfterFrame = performance.now(); }, 0);
      }
    });
  };
}

// In the host, bringing up the sound output is one call of 40-50 ms: the page
// lets other tasks run between the frame and that call.
test('the gate is drawn, and the page has a turn, before its recordings are requested and its audio context made', async () => {
  const { context, page, log } = await openLanding({ initScripts: [watchPreparation] });
  try {
    await page.waitForFunction(() => window.__preparation.requests.length === 6 && window.__preparation.contexts.length === 1);
    const seen = await page.evaluate(() => window.__preparation);
    assert.deepEqual(seen.atLoad, { requests: 0, contexts: 0 });
    assert.ok(seen.firstFrame !== null && seen.requests.every((request) => request.at > seen.firstFrame), JSON.stringify(seen));
    assert.ok(seen.contexts[0] > seen.firstFrame, JSON.stringify(seen));
    assert.ok(seen.turnAfterFrame > 0 && seen.turnAfterFrame < seen.requests[0].at, JSON.stringify(seen));
    // The story still waits for the preparation, in its order.
    await passGate(page);
    await log.waitFor('Playback started: audio/learner/entrance/i-go-to-school.mp3');
    assert.ok(log.find('READY; cached buffers=6.'));
    assert.deepEqual(seen.requests.map((request) => request.address.replace(/^(.*\/)?audio\/|\?.*$/g, '')), [
      'learner/entrance/lets-go.mp3', 'teacher/entrance/are-you-ready.mp3', 'teacher/entrance/take-your-time.mp3',
      'teacher/entrance/sawasdee-welcome.mp3', 'learner/entrance/no-not-yet.mp3', 'learner/entrance/yes-ready.mp3']);
  } finally {
    await context.close();
  }
});

// The portrait's decoding held until the test lets it end, as it ends or
// as it fails; the engine's own decoding runs first.
function holdPortraitDecoding() {
  const original = HTMLImageElement.prototype.decode;
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  window.__portrait = { asked: false, end: (succeeded) => release(succeeded) };
  HTMLImageElement.prototype.decode = function () {
    if (this.id !== 'microphoneGatePortrait') return original.call(this);
    window.__portrait.asked = true;
    return original.call(this).then(() => released).then((succeeded) => {
      if (!succeeded) throw new DOMException('The source image cannot be decoded.', 'EncodingError');
    });
  };
}

// Drawn before it is decoded, WebKit decodes the portrait on the page's
// thread while it paints; a portrait that cannot be decoded still shows.
describe('the gate portrait is drawn once its decoding has ended', { concurrency: true }, () => {
  for (const succeeded of [true, false]) {
    test(succeeded ? 'decoded' : 'not decodable', async () => {
      const { context, page } = await openLanding({ initScripts: [holdPortraitDecoding] });
      try {
        const visibility = () => page.evaluate(() => getComputedStyle(document.getElementById('microphoneGatePortrait')).visibility);
        await page.waitForFunction(() => window.__portrait.asked && document.readyState === 'complete');
        await page.evaluate(() => new Promise((resolve) => { requestAnimationFrame(() => requestAnimationFrame(resolve)); }));
        assert.equal(await visibility(), 'hidden');
        await page.evaluate((ending) => window.__portrait.end(ending), succeeded);
        await page.waitForFunction(() => getComputedStyle(document.getElementById('microphoneGatePortrait')).visibility === 'visible');
      } finally {
        await context.close();
      }
    });
  }
});

// Found only by the first layout, the font arrived while the audio context
// was being started and was decoded right after it, in the same stretch.
test('the page font is asked for once, with the page, before its scripts', async () => {
  const { context, page } = await openLanding();
  try {
    await page.waitForFunction(() => document.readyState === 'complete');
    const requests = await page.evaluate(() => performance.getEntriesByType('resource')
      .map((entry) => ({ file: entry.name.split('?')[0].split('/').pop(), at: entry.startTime })));
    const fonts = requests.filter((request) => request.file === 'Andika-Regular.woff2');
    const firstScript = requests.find((request) => request.file === 'audio.js');
    assert.equal(fonts.length, 1, JSON.stringify(requests));
    assert.ok(firstScript && fonts[0].at <= firstScript.at, JSON.stringify(requests));
  } finally {
    await context.close();
  }
});

describe('the story', { concurrency: true }, () => {
  test('three "no, not yet" answers loop back to the question with their pauses', async () => {
    const { context, page } = await openLanding();
    try {
      await passGate(page);
      await page.waitForSelector('#startButton:not([disabled])');
      await page.click('#startButton');
      assert.equal(await page.isHidden('#startButton'), true);
      const noMs = await decodedMs(page, 'learner/entrance/no-not-yet.mp3');
      const waitMs = await decodedMs(page, 'teacher/entrance/take-your-time.mp3');
      for (let round = 0; round < 3; round += 1) {
        await page.waitForSelector('#noButton:visible');
        assert.equal(await page.textContent('#message'), 'are you ready?');
        assert.equal(await page.isVisible('#yesButton'), true);
        await page.waitForFunction(() => window.__headings.filter((h) => h.text === 'are you ready?').length > 0);
        await page.click('#noButton');
        assert.equal(await page.isHidden('#noButton'), true);
        assert.equal(await page.isHidden('#yesButton'), true);
        await page.waitForFunction((n) => window.__headings.filter((h) => h.text === 'are you ready?').length > n, round + 1);
      }
      const list = await headings(page);
      let index = 0;
      for (let round = 0; round < 3; round += 1) {
        const first = gapBetween(list, 'no, not yet.', 'take your time', index);
        assertAbout(first.gap, noMs + 900, `round ${round + 1}: "no, not yet." to "take your time"`);
        const second = gapBetween(list, 'take your time', 'are you ready?', first.next);
        assertAbout(second.gap, waitMs + 1200, `round ${round + 1}: "take your time" to the question`);
        index = second.next;
      }
      assert.equal(await page.evaluate(() => Object.keys(localStorage).length), 0);
    } finally {
      await context.close();
    }
  });

  test('"yes, ready" cuts the question off and leads to Module 1 with the story\'s timing', async () => {
    const { context, page, log } = await openLanding();
    try {
      await passGate(page);
      await page.waitForSelector('#startButton:not([disabled])');
      await page.click('#startButton');
      await log.waitFor('Playback started: audio/teacher/entrance/are-you-ready.mp3');
      const yesMs = await decodedMs(page, 'learner/entrance/yes-ready.mp3');
      const welcomeMs = await decodedMs(page, 'teacher/entrance/sawasdee-welcome.mp3');
      const from = log.mark();
      const arrival = page.waitForRequest('**/development/module1.html*');
      await page.evaluate(() => {
        window.addEventListener('pagehide', () => {
          sessionStorage.setItem('test.leftAt', String(performance.timeOrigin + performance.now()));
        });
      });
      await page.click('#yesButton');
      // The 2.5 s question is still sounding: the child's answer starts at once.
      const answer = await log.waitFor('Playback started: audio/learner/entrance/yes-ready.mp3', { from, timeout: 2000 });
      assert.ok(answer);
      const list = await page.waitForFunction(() => window.__headings.some((h) => h.text === 'sawasdee kh\u00e2! welcome!') && window.__headings)
        .then((handle) => handle.jsonValue());
      const { gap } = gapBetween(list, 'yes, ready!', 'sawasdee kh\u00e2! welcome!');
      assertAbout(gap, yesMs + 900 + 1000, '"yes, ready!" to the welcome');
      const answeredAt = await page.evaluate(() => performance.timeOrigin + window.__headings.find((h) => h.text === 'yes, ready!').at);
      const request = await arrival;
      assert.equal(new URL(request.url()).search, '');
      await page.waitForURL('**/development/module1.html');
      const leftAt = Number(await page.evaluate(() => sessionStorage.getItem('test.leftAt')));
      const expected = yesMs + 900 + 1000 + welcomeMs + 400 + 1000;
      assertAbout(leftAt - answeredAt, expected, 'from "yes, ready" to Module 1');
    } finally {
      await context.close();
    }
  });

  // After the farewell's home button the landing page begins the course
  // again: the story leads into Module 1, and no record is lost.
  test('after the whole course the story leads into Module 1 again, every record kept', async () => {
    const finished = {
      'veltanor.module1.progress.v1.section.1': '["ant"]', 'veltanor.module1.completed': '1', 'veltanor.module2.unlocked': '1',
      'veltanor.module2.progress.v1': '{"section":2}', 'veltanor.module2.completed': '1',
      'veltanor.module3.section1.completed': '1', 'veltanor.module3.completed': '1',
    };
    const seedOnce = (records) => {
      if (sessionStorage.getItem('test.seeded')) return;
      for (const [key, value] of Object.entries(records)) localStorage.setItem(key, value);
      sessionStorage.setItem('test.seeded', '1');
    };
    const { context, page } = await openLanding({ initScripts: [[seedOnce, finished]] });
    try {
      await passGate(page);
      await page.waitForSelector('#startButton:not([disabled])');
      await page.click('#startButton');
      await page.waitForSelector('#yesButton:visible');
      const arrival = page.waitForRequest(/\/development\/module[123]\.html/);
      await page.click('#yesButton');
      const address = new URL((await arrival).url());
      assert.equal(address.pathname + address.search, '/development/module1.html');
      await page.waitForURL('**/development/module1.html');
      const kept = await page.evaluate((keys) => Object.fromEntries(keys.map((key) => [key, localStorage.getItem(key)])),
        Object.keys(finished));
      assert.deepEqual(kept, finished);
    } finally {
      await context.close();
    }
  });

  test('with no audio at all the introduction still runs through to Module 1', async () => {
    const noWebAudio = () => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    };
    const { context, page, log } = await openLanding({ audio: false, initScripts: [noWebAudio] });
    try {
      await passGate(page);
      await page.waitForSelector('#startButton:not([disabled])');
      await page.click('#startButton');
      await page.waitForSelector('#yesButton:visible');
      await page.click('#yesButton');
      await page.waitForURL('**/development/module1.html');
      assert.ok(log.find('Answer sound could not be played:'));
    } finally {
      await context.close();
    }
  });

  test('the flag reloads the page at the gate in the other language, and back again', async () => {
    const { context, page } = await openLanding({ locale: 'en-GB' });
    try {
      assert.equal(await page.getAttribute('#languageFlagImage', 'src'), 'images/flags/th.svg');
      assert.equal(await page.getAttribute('#languageFlagImage', 'alt'), 'Thai flag');
      assert.equal(await page.getAttribute('#languageFlag', 'aria-label'), 'เปลี่ยนเป็นภาษาไทย');
      await passGate(page);
      await Promise.all([page.waitForEvent('load'), page.click('#languageFlag')]);
      assert.equal(await page.isVisible('#microphoneGate'), true);
      assert.equal(await page.isHidden('#introduction'), true);
      assert.equal(await page.textContent('#microphoneGateMessage'), THAI_GATE_MESSAGE);
      assert.equal(await page.getAttribute('#languageFlagImage', 'src'), 'images/flags/en.svg');
      assert.equal(await page.evaluate(() => localStorage.getItem('vel-tanor-language-manual')), 'th');
      await Promise.all([page.waitForEvent('load'), page.click('#languageFlag')]);
      assert.equal(await page.getAttribute('#languageFlagImage', 'src'), 'images/flags/th.svg');
      assert.equal(await page.evaluate(() => localStorage.getItem('vel-tanor-language-manual')), 'en');
    } finally {
      await context.close();
    }
  });
});

test('missing story elements stop the introduction with a logged error; the flag and menu still work', async () => {
  const { context, page, log } = await openPage(session.browser);
  try {
    await page.route('**/development/index.html', async (route) => {
      const response = await route.fetch();
      const html = (await response.text()).replace('<button id="yesButton"', '<button id="yesButtonGone"');
      await route.fulfill({ response, body: html });
    });
    await page.goto(landingUrl());
    await log.waitFor('Introduction cannot start: page elements are missing.', { type: 'error' });
    assert.equal(await page.locator('.course-menu-button').count(), 1);
    await page.click('#microphoneGateButton', { force: true });
    assert.equal(await page.isVisible('#microphoneGate'), true);
  } finally {
    await context.close();
  }
});
