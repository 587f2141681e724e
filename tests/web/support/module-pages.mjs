// Driving a course module page with its real audio engine: opening it with
// the event recorder, reading the engine's playback lines, repeating an
// action until the page takes it, and the rewards the page gave.
import { openPage } from './browser.mjs';
import { pageEventRecorder } from './page-probes.mjs';
import { LONG_MS } from './waits.mjs';

export { LONG_MS };

/** How the engine logs a clip the page waits for: PLAY + source + '.'. */
export const PLAY = 'Playback started (wait): ';

/**
 * Init script: records every busy flag the page's spoken chains use
 * (VelCommon.busyFlag of js/common.js) in window.__busyFlags, so that a test
 * can tell when no chain runs.
 */
export function busyFlagRecorder() {
  window.__busyFlags = [];
  let shared;
  Object.defineProperty(window, 'VelCommon', {
    configurable: true,
    get: () => shared,
    set(value) {
      const make = value.busyFlag;
      value.busyFlag = (...args) => {
        const flag = make(...args);
        window.__busyFlags.push(flag);
        return flag;
      };
      shared = value;
    },
  });
}

/**
 * Opens `address` in a new context with pageEventRecorder (watching
 * `watchedIds` besides the body), busyFlagRecorder and then `initScripts` installed, every wait
 * on the page LONG_MS. `random` fixes Math.random; `course` is served in place
 * of js/course.js. Resolves { context, page, log } as openPage does.
 */
export async function openModulePage(browser, address, {
  watchedIds = [], initScripts = [], random, course, contextOptions = {},
} = {}) {
  const opened = await openPage(browser, contextOptions);
  const { page } = opened;
  page.setDefaultTimeout(LONG_MS);
  await page.addInitScript(pageEventRecorder, watchedIds);
  await page.addInitScript(busyFlagRecorder);
  for (const script of initScripts) await page.addInitScript(script);
  if (random !== undefined) await page.addInitScript((value) => { Math.random = () => value; }, random);
  if (course) {
    await page.route('**/js/course.js', (route) => route.fulfill({ contentType: 'text/javascript', body: course }));
  }
  await page.goto(address);
  return opened;
}

/** A js/course.js stand-in: no menu, the given depth, and the test ending and jumps allowed or not. */
export function courseStub({ depth, ending }) {
  return `window.VelCourse = { addMenu() {}, effectiveDepth() { return ${depth}; }, ` +
    `testEnding() { return ${ending}; }, testJump() { return true; } };`;
}

export function pause(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** The sources of the waited-for clips started from log line `from` on, in order. */
export function played(log, from = 0) {
  return log.find(PLAY, { from }).map((line) => line.text.slice(line.text.indexOf(PLAY) + PLAY.length, -1));
}

/** Waits for a waited-for clip: a source (exactly) or a RegExp over the whole line. */
export function waitForPlay(log, source, { from = 0, timeout = LONG_MS } = {}) {
  return log.waitFor(typeof source === 'string' ? PLAY + source + '.' : source, { from, timeout });
}

const chainRuns = (page) => page.evaluate(() => (window.__busyFlags || []).some((flag) => flag.on));

/**
 * Makes the action (a tap or key press on `page`) until it takes effect
 * (`took()` holds). The page drops taps and keys that come while a spoken
 * chain runs: each try waits until no chain runs (the busy flags that
 * openModulePage records), and counts as dropped only once no chain runs
 * again and `took()` still fails. So an action the page took is never made
 * twice, however late a busy machine shows its effect. A page whose flags are
 * not recorded gets 1.5 s a try. After LONG_MS throws "<what>: the <kind>
 * never took effect".
 */
export async function repeatUntilTaken(page, act, took, what, kind) {
  const deadline = Date.now() + LONG_MS;
  const recorded = await page.evaluate(() => Array.isArray(window.__busyFlags));
  for (;;) {
    if (recorded) await page.waitForFunction(() => !window.__busyFlags.some((flag) => flag.on), null, { polling: 50, timeout: LONG_MS });
    await act();
    if (recorded) {
      for (;;) {
        if (await took()) return;
        if (!(await chainRuns(page))) {
          if (await took()) return;
          break;
        }
        await pause(50);
      }
    } else {
      for (const until = Date.now() + 1500; Date.now() < until; await pause(100)) {
        if (await took()) return;
      }
    }
    if (Date.now() > deadline) throw new Error(`${what}: the ${kind} never took effect`);
  }
}

/** Shakes of the activity (the element with id `activityId`) and rainbows, in order, from recorded events. */
export function rewardsShown(events, activityId) {
  return events.flatMap((event) => {
    if (event.kind === 'class' && event.on === activityId) return [event.value.includes('vel-reward-shake') ? 'shake' : 'shake over'];
    if (event.what === 'vel-reward-rainbow') return [event.kind === 'added' ? 'rainbow' : 'rainbow over'];
    return [];
  });
}
