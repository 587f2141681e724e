// The analytics switch (js/matomo-config.js) and loader (js/matomo-tracking.js):
// off as delivered, off when misconfigured, and a tracker script runs only
// when its bytes match the integrity value.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import { useSiteAndBrowser, startStaticServer, openPage, routePage, recordRequests, makeTempDir } from './support/index.mjs';
import fs from 'node:fs';
import path from 'node:path';

const TRACKER_BASE = 'https://analytics.veltanor.test/stats/';
const TRACKER_SCRIPT = 'window.__trackerRan = true; window.__queueSeen = JSON.parse(JSON.stringify(window._paq));\n';
const INTEGRITY = `sha384-${crypto.createHash('sha384').update(TRACKER_SCRIPT).digest('base64')}`;

const session = useSiteAndBrowser();
let dir;
let trackerServer;

before(async () => {
  // The tracker's bytes come from a local server behind the HTTPS address.
  dir = makeTempDir();
  fs.writeFileSync(path.join(dir, 'matomo.js'), TRACKER_SCRIPT);
  trackerServer = await startStaticServer(dir, { headers: { 'Access-Control-Allow-Origin': '*' } });
});

after(async () => {
  await trackerServer?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

// The page loads the real switch, or sets its own in its place, then the loader.
function fixture(config) {
  const switchScript = config === 'delivered'
    ? '<script src="js/matomo-config.js"></script>'
    : config === 'missing' ? '' : `<script>window.VEL_TANOR_MATOMO = ${JSON.stringify(config)};</script>`;
  return `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>analytics</title>
${switchScript}<script src="js/matomo-tracking.js"></script></head><body>page</body></html>`;
}

async function openAnalytics(config, { trackerBody } = {}) {
  const { context, page, log } = await openPage(session.browser);
  const requests = recordRequests(page);
  await page.route(`${TRACKER_BASE}**`, async (route) => {
    const url = new URL(route.request().url());
    const response = await fetch(new URL(path.basename(url.pathname), trackerServer.url));
    const body = trackerBody ?? await response.text();
    await route.fulfill({ status: response.status, body, headers: { 'Content-Type': 'text/javascript', 'Access-Control-Allow-Origin': '*' } });
  });
  const address = new URL('development/foundations-analytics.html', session.site.url).href;
  await routePage(page, address, fixture(config));
  await page.goto(address);
  await page.waitForLoadState('load');
  const state = await page.evaluate(() => ({
    queue: window._paq === undefined ? null : window._paq,
    scripts: [...document.querySelectorAll('script[src]')].map((s) => ({
      src: s.src, async: s.async, crossOrigin: s.crossOrigin, integrity: s.integrity,
    })).filter((s) => !s.src.includes('/development/js/')),
    ran: window.__trackerRan === true,
  }));
  const outside = requests.filter((url) => !url.startsWith(session.site.url));
  await context.close();
  return { ...state, outside, log };
}

const ON = { enabled: true, siteId: 2, trackerUrl: TRACKER_BASE, trackerScriptIntegrity: INTEGRITY };

test('as delivered, and when misconfigured: no queue, no request, no script', async () => {
  const cases = [
    ['delivered', 'delivered'],
    ['no switch at all', 'missing'],
    ['enabled as the text "true"', { ...ON, enabled: 'true' }],
    ['plain http', { ...ON, trackerUrl: 'http://analytics.veltanor.test/stats/' }],
    ['scheme in upper case', { ...ON, trackerUrl: 'HTTPS://analytics.veltanor.test/stats/' }],
    ['no address', { ...ON, trackerUrl: undefined }],
    ['site number 0', { ...ON, siteId: 0 }],
    ['empty site number', { ...ON, siteId: '' }],
    ['no integrity value', { ...ON, trackerScriptIntegrity: undefined }],
    ['empty integrity value', { ...ON, trackerScriptIntegrity: '' }],
  ];
  for (const [name, config] of cases) {
    const state = await openAnalytics(config);
    assert.deepEqual({ queue: state.queue, scripts: state.scripts, outside: state.outside, ran: state.ran },
      { queue: null, scripts: [], outside: [], ran: false }, name);
  }
});

test('switched on: one page view queued and the tracker loaded with its integrity', async () => {
  for (const trackerUrl of [TRACKER_BASE, TRACKER_BASE.slice(0, -1)]) {
    const state = await openAnalytics({ ...ON, trackerUrl });
    const expectedQueue = [
      ['setTrackerUrl', `${TRACKER_BASE}matomo.php`],
      ['setSiteId', '2'],
      ['trackPageView'],
      ['enableLinkTracking'],
    ];
    assert.deepEqual(state.queue, expectedQueue, trackerUrl);
    assert.deepEqual(state.scripts, [{ src: `${TRACKER_BASE}matomo.js`, async: true, crossOrigin: 'anonymous', integrity: INTEGRITY }]);
    assert.equal(state.ran, true, 'the matching tracker script ran');
    assert.deepEqual(state.outside, [`${TRACKER_BASE}matomo.js`]);
  }
});

test('a tracker script whose bytes differ from the integrity value is not run', async () => {
  const state = await openAnalytics(ON, { trackerBody: `${TRACKER_SCRIPT}// changed on the server\n` });
  assert.equal(state.ran, false);
  assert.equal(state.queue.length, 4, 'the commands stay queued, never sent');
  assert.deepEqual(state.outside, [`${TRACKER_BASE}matomo.js`]);
  assert.deepEqual(state.log.pageErrors(), []);
});

test('an existing command queue is appended to', async () => {
  const address = new URL('development/foundations-analytics.html', session.site.url).href;
  const { context, page } = await openPage(session.browser);
  try {
    await page.route(`${TRACKER_BASE}**`, (route) => route.abort());
    await page.addInitScript(() => { window._paq = [['setCustomDimension', 1, 'x']]; });
    await routePage(page, address, fixture(ON));
    await page.goto(address);
    const queue = await page.evaluate(() => window._paq.map((command) => command[0]));
    assert.deepEqual(queue, ['setCustomDimension', 'setTrackerUrl', 'setSiteId', 'trackPageView', 'enableLinkTracking']);
  } finally {
    await context.close();
  }
});
