// The about page in the real desktop host on a virtual desktop, in the
// program's window: in both languages Continue is in view from the start,
// lies over none of the text as the page is scrolled through, and every line
// can be read. (The same in many window sizes in Chromium: thai-text.)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { hostProbe, runHostProbe } from './support/host-probe.mjs';
import { aboutPageScrolledThrough } from './fixtures/about-page.mjs';

const ABOUT = 'veltanor://veltanor.localhost/development/about.html';

const choose = (language) => `localStorage.setItem('vel-tanor-language-manual', '${language}'); return true;`;
const scrolledThrough = `await document.fonts.ready;
  const box = document.getElementById('about-go-back').getBoundingClientRect();
  const atStart = { scrollY, inView: box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 && box.right <= innerWidth };
  const { steps, ...scrolled } = await (${aboutPageScrolledThrough.toString()})();
  return { lang: document.documentElement.lang, atStart, scrolled, steps };`;

test('the real host: the about page\'s Continue is in view and over no text, in English and Thai', { timeout: 180000 }, async () => {
  assert.ok(fs.existsSync(hostProbe), `build the host probe first: ${hostProbe}`);
  const steps = ['--expect', '/development/index.html'];
  for (const language of ['en', 'th']) {
    steps.push('--js', choose(language), '--load', ABOUT, '--expect', '/development/about.html', '--js', scrolledThrough);
  }
  const { results, output } = await runHostProbe(steps);
  const reports = results.filter((result) => result && result.scrolled);
  assert.equal(reports.length, 2, output);
  for (const [index, language] of ['en', 'th'].entries()) {
    const { steps: count, ...report } = reports[index];
    assert.ok(count >= 1, output);
    assert.deepEqual(report, {
      lang: language, atStart: { scrollY: 0, inView: true }, scrolled: { continueOutOfView: 0, covered: [], unseen: [] },
    });
  }
});
