// Answers chosen requests of one page from the test itself, on the page's own
// origin: a fixture page beside the real site files, a recording made by the
// test, a slow answer or an error status. Every other request still goes to
// the real server.
import fs from 'node:fs';
import path from 'node:path';

const MEDIA_TYPES = { '.mp3': 'audio/mpeg', '.wav': 'audio/wav', '.html': 'text/html; charset=utf-8', '.js': 'text/javascript' };

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function matcherFor(url) {
  // Matches the address with any query, since the pages add their own.
  const bare = String(url).split('?')[0];
  return (requested) => requested.href.split('?')[0] === bare;
}

/** Serves `html` at `url` (a full address on the site's origin). */
export async function routePage(page, url, html) {
  await page.route(matcherFor(url), (route) => route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html }));
}

/**
 * Answers `url` (any query) with a file, a body or a status.
 * options: { file, body, status = 200, contentType, delayMs = 0 }.
 */
export async function routeFile(page, url, { file, body, status = 200, contentType, delayMs = 0 } = {}) {
  await page.route(matcherFor(url), async (route) => {
    if (delayMs) await sleep(delayMs);
    const content = file ? fs.readFileSync(file) : (body ?? '');
    const type = contentType || (file && MEDIA_TYPES[path.extname(file)]) || 'application/octet-stream';
    try {
      await route.fulfill({ status, contentType: type, body: content });
    } catch {
      // The page went away while the answer was delayed.
    }
  });
}

/** Records every request the page makes; returns the live list of URLs. */
export function recordRequests(page) {
  const urls = [];
  page.on('request', (request) => urls.push(request.url()));
  return urls;
}

/**
 * Holds every request whose address matches `pattern` (a RegExp) until the
 * returned `release()` is called; then each goes on to the real server.
 */
export async function holdRequests(page, pattern) {
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  await page.route(pattern, async (route) => {
    await released;
    await route.continue();
  });
  return release;
}
