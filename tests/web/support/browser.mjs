// Launches Debian's Chromium through playwright-core (never a downloaded
// browser) and opens pages in fresh contexts.
import { chromium } from 'playwright-core';
import { ConsoleLog } from './console-log.mjs';
import { LONG_MS } from './waits.mjs';

const CHROMIUM = process.env.VELTANOR_CHROMIUM || '/usr/bin/chromium';

// Playwright itself adds --headless, --no-sandbox (as root), --mute-audio and a
// fresh profile; these keep a headless root machine quiet and offline.
const BASE_ARGS = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/**
 * options.autoplay (default true): audio may start without a user gesture, as
 *   in the desktop host. false: an audio context made by page code stays
 *   "suspended" until a real gesture.
 * options.microphoneWav: path of a WAV file the fake microphone plays (once per
 *   capture, from its beginning). The file is browser-wide: one browser per WAV.
 */
export async function launchBrowser({ autoplay = true, microphoneWav } = {}) {
  const args = [...BASE_ARGS];
  if (autoplay) args.push('--autoplay-policy=no-user-gesture-required');
  if (microphoneWav) {
    args.push('--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${microphoneWav}%noloop`);
  }
  return chromium.launch({ executablePath: CHROMIUM, args });
}

/**
 * Opens a page in a new context. options.microphone grants the microphone to
 * this context only (a context without it gets NotAllowedError). The other
 * options go to browser.newContext (viewport, hasTouch, isMobile, locale,
 * userAgent, …). Every navigation and wait of the context is limited to
 * LONG_MS unless it says otherwise. Returns { context, page, log } with log a
 * ConsoleLog that has been listening from the start. Close with
 * context.close().
 */
export async function openPage(browser, { microphone = false, ...contextOptions } = {}) {
  const context = await browser.newContext({
    viewport: { width: 396, height: 704 },
    ...contextOptions,
    permissions: [...(contextOptions.permissions || []), ...(microphone ? ['microphone'] : [])],
  });
  context.setDefaultTimeout(LONG_MS);
  const page = await context.newPage();
  const log = new ConsoleLog(page);
  return { context, page, log };
}
