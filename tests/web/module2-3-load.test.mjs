// Modules 2 and 3 while they load: Start shows only once the page script
// handles it, so a press on it is never lost.
import { test } from 'node:test';
import { PLAY, assertStartWaitsForItsScript, useSiteAndBrowser } from './support/index.mjs';

const session = useSiteAndBrowser();

for (const module of [2, 3]) {
  test(`Module ${module}: Start shows only once the page script handles it`, () =>
    assertStartWaitsForItsScript(session.browser, {
      address: new URL(`development/module${module}.html`, session.site.url).href,
      script: new RegExp(`/js/module${module}\\.js(\\?|$)`),
      button: '#start-button',
      opening: `${PLAY}audio/teacher/announcements/`,
    }));
}
