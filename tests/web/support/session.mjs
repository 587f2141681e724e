// One development server and one browser for a whole test file, started
// before its first test and closed after its last.
import { before, after } from 'node:test';
import { startSite } from './site-server.mjs';
import { launchBrowser } from './browser.mjs';

/**
 * Call at the top of a test file. Returns { site, browser } (filled in once
 * the file's tests start); launch options as for launchBrowser.
 */
export function useSiteAndBrowser(launchOptions = {}) {
  const session = { site: null, browser: null };
  before(async () => {
    session.site = await startSite();
    session.browser = await launchBrowser(launchOptions);
  });
  after(async () => {
    await session.browser?.close();
    await session.site?.close();
  });
  return session;
}
