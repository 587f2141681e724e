// Takes the README's screenshots in the program's window size (396 × 704)
// with headless Chromium over the development server.
// usage: NODE_PATH=node_modules node docs/screenshots/take-screenshots.mjs [BUILD-FOLDER]
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const build = process.argv[2] || 'build';
process.env.VELTANOR_SERVE ||= path.resolve(build, 'bin/veltanor-serve');
const { startSite, launchBrowser, openPage } = await import('../../tests/web/support/index.mjs');

const shots = [
  { file: 'landing-gate.png', page: 'index.html' },
  {
    file: 'landing-introduction.png',
    page: 'index.html',
    act: async (page) => {
      await page.click('#microphoneGateButton', { force: true });
      await page.waitForSelector('#startButton:not([disabled])', { timeout: 20000 });
    },
  },
  {
    file: 'course-menu.png',
    page: 'module1.html',
    act: async (page) => {
      await page.click('.course-menu-button');
      await page.waitForSelector('.course-menu-panel:not([hidden])');
    },
  },
  { file: 'module1.png', page: 'module1.html' },
  { file: 'module2.png', page: 'module2.html?devSection=2' },
  { file: 'module3.png', page: 'module3.html' },
];

const site = await startSite();
const browser = await launchBrowser();
try {
  for (const shot of shots) {
    const { context, page } = await openPage(browser, { microphone: true, reducedMotion: 'reduce' });
    try {
      await page.goto(new URL(`development/${shot.page}`, site.url).href, { waitUntil: 'load' });
      if (shot.act) await shot.act(page);
      await page.waitForTimeout(800); // fonts and pictures settle
      await page.screenshot({ path: path.join(here, shot.file) });
      console.log(`wrote ${shot.file}`);
    } finally {
      await context.close();
    }
  }
} finally {
  await browser.close();
  await site.close();
}
