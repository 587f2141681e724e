// Start on Modules 2 and 3: the page hands its section's recordings to the
// audio engine first and then asks for the opening, and the first line
// sounds once its own recording is ready, while a later recording of the
// list is still held back; the child's turn waits for the whole list.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { LONG_MS, PLAY, openModulePage, pause, played, waitForPlay, useSiteAndBrowser } from './support/index.mjs';

const session = useSiteAndBrowser();

// Init script: every call the page makes to the engine's unlock, initialize
// and playAndWait, in order, in window.__audioCalls.
function recordAudioCalls() {
  window.__audioCalls = [];
  let engine;
  Object.defineProperty(window, 'AudioManager', {
    configurable: true,
    get: () => engine,
    set(value) {
      for (const name of ['unlock', 'initialize', 'playAndWait']) {
        const original = value[name];
        value[name] = (...args) => {
          window.__audioCalls.push({ name, argument: args[0] });
          return original(...args);
        };
      }
      engine = value;
    },
  });
}

// Patterns of recordings' paths; `source` matches a path, `startLine` the engine's line as it starts one.
const source = (pattern) => new RegExp(`^${pattern}$`);
const startLine = (pattern) => new RegExp(`${PLAY.replace(/[()]/g, '\\$&')}${pattern}\\.$`);
const WORD = 'audio/teacher/words_only/[^/]+\\.mp3';
const FAREWELL = 'audio/teacher/announcements/farewell-praise.mp3';
const PRAISE = 'audio/teacher/praises/correct/thats-right.mp3';

// Each section a Start can open. `before`: the engine calls made ahead of the
// first playback; `first`: the section's first line; `openingEnds`: the lines
// to the end of its opening (after which the child's turn would begin);
// `held`: a recording of the section's list that no opening line needs.
const SECTIONS = [
  { name: 'Module 2, build words', page: 'module2.html', before: ['initialize'], held: PRAISE,
    first: 'audio/teacher/announcements/(lets-have-some-fun-with-words-shall-we|this-time-we-will-build-some-words)\\.mp3',
    openingEnds: ['audio/teacher/spell/can-you-spell\\.mp3', WORD, WORD] },
  { name: 'Module 2, reading', page: 'module2.html?devSection=2', before: ['initialize'], held: PRAISE,
    first: 'audio/teacher/announcements/let-us-read-words\\.mp3', openingEnds: [WORD] },
  { name: 'Module 3, copy', page: 'module3.html', before: ['unlock', 'initialize'], held: FAREWELL,
    first: 'audio/teacher/announcements/(let-us-type-words|now-let-us-type-words)\\.mp3', openingEnds: [WORD] },
  { name: 'Module 3, memory', page: 'module3.html?devSection=2', before: ['unlock', 'initialize'], held: FAREWELL,
    first: 'audio/teacher/announcements/look-at-the-words-and-remember\\.mp3', openingEnds: [WORD] },
];

const chainRuns = (page) => page.evaluate(() => window.__busyFlags.some((flag) => flag.on));

describe('Start: the first line', { concurrency: true }, () => {
  for (const section of SECTIONS) {
    test(`${section.name}: heard once its own recording is ready, the child's turn once all are`, async () => {
      // A fixed random keeps the optional lines ("for me") out of the opening.
      const { context, page, log } = await openModulePage(session.browser,
        new URL(`development/${section.page}`, session.site.url).href, { initScripts: [recordAudioCalls], random: 0.99 });
      try {
        let heldRequests = 0;
        let release;
        const released = new Promise((resolve) => { release = resolve; });
        await page.route((url) => url.pathname.endsWith(`/development/${section.held}`), async (route) => {
          heldRequests += 1;
          await released;
          await route.continue();
        });
        const started = log.mark();
        await page.locator('#start-button').click({ force: true });
        const firstLine = await waitForPlay(log, startLine(section.first), { from: started });

        const calls = await page.evaluate(() => window.__audioCalls);
        const firstPlayback = calls.findIndex((call) => call.name === 'playAndWait');
        assert.deepEqual(calls.slice(0, firstPlayback).map((call) => call.name), section.before);
        const list = calls[firstPlayback - 1].argument;
        assert.match(calls[firstPlayback].argument, source(section.first));
        assert.ok(list.includes(calls[firstPlayback].argument) && list.includes(section.held),
          'the opening and the held recording are both in the list handed over');
        assert.deepEqual(played(log, started)[0], calls[firstPlayback].argument, 'the first line is the first sound');

        let from = log.lines.indexOf(firstLine);
        for (const line of section.openingEnds) from = log.lines.indexOf(await waitForPlay(log, startLine(line), { from: from + 1 }));
        // The opening's last line has had time to end: only the held recording keeps the child waiting.
        await pause(3000);
        assert.equal(heldRequests, 1, 'the held recording was asked for once');
        assert.equal(await chainRuns(page), true, 'the child\'s turn waits for every recording of the list');
        release();
        await page.waitForFunction(() => !window.__busyFlags.some((flag) => flag.on), null, { timeout: LONG_MS });
        assert.deepEqual(log.pageErrors(), []);
      } finally {
        await context.close();
      }
    });
  }
});
