// The course menu: its items and where each one leads, the three resets with
// exactly the keys each removes, the about item's return address, Thai texts,
// and the developer-mode check. Module pages are stand-ins that load the real
// course script and style sheets on a classroom sheet, so only the menu acts.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteAndBrowser, openPage } from './support/index.mjs';

const session = useSiteAndBrowser();

const pageUrl = (name) => new URL(`development/${name}`, session.site.url).href;

function moduleStandIn(module) {
  return `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>module ${module}</title>
<link rel="stylesheet" href="css/common.css"><link rel="stylesheet" href="css/course.css">
<script src="js/interface-language.js" defer></script><script src="js/course.js" defer></script>
<script>document.addEventListener('DOMContentLoaded', function () { VelCourse.addMenu(${module}); });</script>
</head><body class="canvas-layout"><div id="app-canvas-frame" class="app-canvas-frame">
<div id="app-canvas" class="app-canvas"></div></div></body></html>`;
}

async function openMenuPage(options = {}) {
  const { initScripts = [], ...contextOptions } = options;
  const opened = await openPage(session.browser, contextOptions);
  for (const script of initScripts) await opened.page.addInitScript(script);
  await opened.page.route(/\/development\/module[123]\.html(\?|$)/, (route) => {
    const module = new URL(route.request().url()).pathname.match(/module(\d)\.html$/)[1];
    return route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: moduleStandIn(module) });
  });
  // Voices and pictures play no part in the menu.
  await opened.page.route(/\/development\/(audio|images)\//, (route) => route.fulfill({ status: 404, body: '' }));
  return opened;
}

async function visit(page, name) {
  await page.goto(pageUrl(name), { waitUntil: 'domcontentloaded' });
  await page.waitForSelector('.course-menu-button');
}

async function openPanel(page) {
  await page.click('.course-menu-button');
  await page.waitForSelector('.course-menu-panel:not([hidden])');
}

async function chooseItem(page, key) {
  await openPanel(page);
  await Promise.all([page.waitForEvent('domcontentloaded'), page.click(`.course-menu-panel [data-course-text="${key}"]`)]);
}

const relative = (url) => {
  const parsed = new URL(url);
  return parsed.pathname.replace(/^.*\/development\//, '') + parsed.search;
};

const SECTION_TARGETS = [
  ['m11', 'module1.html?devSection=1'],
  ['m12', 'module1.html?devSection=2'],
  ['m13', 'module1.html?devSection=3'],
  ['m21', 'module2.html?devSection=1'],
  ['m22', 'module2.html?devSection=2'],
  ['m31', 'module3.html?devSection=1'],
  ['m32', 'module3.html?devSection=2'],
];

const MENU_PAGES = [
  { name: 'index.html', previous: null },
  { name: 'module1.html', previous: null },
  { name: 'module2.html', previous: 'module1.html' },
  { name: 'module3.html', previous: 'module2.html' },
];

describe('menu items', { concurrency: 3 }, () => {
  for (const { name, previous } of MENU_PAGES) {
    test(`on ${name} every item leads where it should`, async () => {
      const { context, page } = await openMenuPage();
      try {
        await visit(page, name);
        const items = await page.$$eval('.course-menu-panel button', (buttons) => buttons.map((b) => ({
          key: b.dataset.courseText, text: b.textContent, number: b.dataset.courseNumber || null, type: b.type,
        })));
        const expectedKeys = ['m11', 'm12', 'm13', 'm21', 'm22', 'm31', 'm32', 'about', 'home',
          ...(previous ? ['previous'] : []), 'resetExercise', 'reset', 'resetAll'];
        assert.deepEqual(items.map((item) => item.key), expectedKeys);
        assert.ok(items.every((item) => item.type === 'button'));
        assert.deepEqual(items.slice(0, 7).map((item) => item.text), [
          '1. play words', '2. characters + sounds', '3. show me', '4. build words',
          '5. reading \u2014 choose word', '6. typewriter \u2014 copy', '7. typewriter \u2014 remember']);
        assert.deepEqual(items.slice(0, 7).map((item) => item.number), ['1', '2', '3', '4', '5', '6', '7']);
        assert.equal(items[8].text, '\u2302  home');

        // The section items act alike on every page: their whole table is walked on the landing page.
        const targets = [...(name === 'index.html' ? SECTION_TARGETS : SECTION_TARGETS.slice(3, 4)),
          ['about', 'about.html'], ['home', 'index.html']];
        if (previous) targets.push(['previous', previous]);
        for (const [key, target] of targets) {
          await visit(page, name);
          await chooseItem(page, key);
          assert.equal(relative(page.url()), target, `${name}: ${key}`);
        }
      } finally {
        await context.close();
      }
    });
  }

  test('the round button alone opens and closes the panel; the closed button sits in the sheet', async () => {
    const { context, page } = await openMenuPage();
    try {
      await visit(page, 'module2.html');
      const parent = await page.$eval('.course-menu', (menu) => menu.parentElement.id);
      assert.equal(parent, 'app-canvas');
      const box = await page.locator('.course-menu-button').boundingBox();
      const sheet = await page.locator('#app-canvas').boundingBox();
      const unit = sheet.width / 100;
      assert.ok(Math.abs(box.x - sheet.x - 1.5 * unit) < 1 && Math.abs(box.width - 7 * unit) < 1, JSON.stringify({ box, unit }));
      assert.equal(await page.getAttribute('.course-menu-button', 'aria-label'), 'menu');
      assert.equal(await page.isHidden('.course-menu-panel'), true);
      await openPanel(page);
      await page.mouse.click(200, 690);
      assert.equal(await page.isVisible('.course-menu-panel'), true);
      await page.click('.course-menu-button');
      assert.equal(await page.isHidden('.course-menu-panel'), true);
    } finally {
      await context.close();
    }
  });

  test('the grid has one column up to 480 px and two above, the home item alone in its row', async () => {
    const { context, page } = await openMenuPage({ viewport: { width: 800, height: 704 } });
    try {
      const columns = () => page.$eval('.course-menu-grid', (grid) => getComputedStyle(grid).gridTemplateColumns.split(' ').length);
      await visit(page, 'index.html');
      // Without a sheet the menu hangs on the body, its button fixed at the top left.
      assert.deepEqual(await page.$eval('.course-menu-button', (button) => [
        button.parentElement.parentElement.tagName, getComputedStyle(button).position]), ['BODY', 'fixed']);
      await openPanel(page);
      assert.equal(await columns(), 2);
      const [about, home] = await Promise.all(['about', 'home'].map((key) =>
        page.locator(`[data-course-text="${key}"]`).boundingBox()));
      assert.ok(home.y > about.y + about.height - 1, 'home starts a row of its own');
      await page.setViewportSize({ width: 480, height: 704 });
      assert.equal(await columns(), 1);
    } finally {
      await context.close();
    }
  });

  test('section launches and module changes carry a valid depth along', async () => {
    const { context, page } = await openMenuPage();
    try {
      const cases = [
        ['module1.html?depth=4', 'm22', 'module2.html?devSection=2&depth=4'],
        ['module3.html?depth=4', 'previous', 'module2.html?depth=4'],
        ['module3.html?depth=0', 'previous', 'module2.html'],
        ['module3.html?depth=-2', 'm11', 'module1.html?devSection=1'],
        ['module2.html?depth=abc', 'previous', 'module1.html'],
      ];
      for (const [from, key, target] of cases) {
        await visit(page, from);
        await chooseItem(page, key);
        assert.equal(relative(page.url()), target, `${from} → ${key}`);
      }
      await visit(page, 'module1.html?depth=7&module=3');
      assert.deepEqual(await page.evaluate(() => [VelCourse.requestedModule(), VelCourse.explicitDepth(), VelCourse.effectiveDepth(),
        VelCourse.demoMode(), VelCourse.testEnding(), VelCourse.testJump()]), [3, 7, 7, false, false, false]);
      await visit(page, 'module1.html?module=4');
      assert.equal(await page.evaluate(() => VelCourse.requestedModule()), null);
      await page.evaluate(() => VelCourse.go(4));
      await page.waitForTimeout(200);
      assert.equal(relative(page.url()), 'module1.html?module=4');
    } finally {
      await context.close();
    }
  });
});

// ---- resets ----

const SUMMARY = 'veltanor.module1.progress.v1';
const LIST = (n) => `veltanor.module1.progress.v1.section.${n}`;
// Where the child last worked, noted by the module pages.
const PLACE = 'veltanor.module.current.v1';
const place = (module, section) => JSON.stringify({ module, section });

function storedRecords({ summarySection = 2 } = {}) {
  const local = {
    [LIST(1)]: '["ant","boy"]',
    [LIST(2)]: '["cat"]',
    [LIST(3)]: '["dog"]',
    'veltanor.module1.completed': '1',
    'veltanor.module2.unlocked': '1',
    'veltanor.module1.section3.misses': '{"total":1,"byWord":{"cat":1}}',
    'veltanor.module2.progress.v1': '{}',
    'veltanor.module2.completed': '1',
    'veltanor.module3.section1.completed': '1',
    'veltanor.module3.completed': '1',
    [PLACE]: place(2, 2),
    'vel-tanor-language-manual': 'en',
    'veltanor.course.demoMode': '0',
  };
  if (summarySection !== null) local[SUMMARY] = JSON.stringify({ section: summarySection, completed: ['cat'] });
  const session = {
    'veltanor.microphonePermission': 'granted',
    'veltanor.course.demoEntranceInitialized': '1',
    'veltanor.about.return': 'http://127.0.0.1/development/module2.html',
  };
  return { local, session };
}

const MODULE1_KEYS = [LIST(1), LIST(2), LIST(3), SUMMARY, 'veltanor.module1.completed', 'veltanor.module2.unlocked'];
const emptySummary = (section) => JSON.stringify({ section, completed: [] });

// Every reset but "reset all" notes the section it opens as the place (the
// stored one is in Module 2), unless a case names another.
const RESET_CASES = [
  // "reset this exercise": the active section from the address, else Module 1's summary, else 1.
  { from: 'index.html', item: 'resetExercise', summarySection: 2, removed: [LIST(2)], summary: emptySummary(2), to: 'module1.html?devSection=2' },
  { from: 'index.html', item: 'resetExercise', summarySection: null, removed: [LIST(1)], summary: emptySummary(1), to: 'module1.html?devSection=1' },
  { from: 'module1.html', item: 'resetExercise', summarySection: 7, removed: [LIST(1)], summary: emptySummary(1), to: 'module1.html?devSection=1' },
  { from: 'module1.html?devSection=3', item: 'resetExercise', removed: [LIST(3), 'veltanor.module1.completed'], summary: emptySummary(3), to: 'module1.html?devSection=3' },
  { from: 'module1.html?devSection=1', item: 'resetExercise', summarySection: 2, removed: [LIST(1)], summary: emptySummary(1), to: 'module1.html?devSection=1' },
  { from: 'module2.html', item: 'resetExercise', removed: ['veltanor.module2.progress.v1'], to: 'module2.html?devSection=1' },
  { from: 'module2.html?devSection=2', item: 'resetExercise', removed: ['veltanor.module2.completed'], to: 'module2.html?devSection=2' },
  { from: 'module2.html?devSection=3', item: 'resetExercise', removed: [], place: place(2, 2), to: 'module2.html?devSection=3' },
  { from: 'module3.html?devSection=1', item: 'resetExercise', removed: ['veltanor.module3.section1.completed'], to: 'module3.html?devSection=1' },
  { from: 'module3.html?devSection=2', item: 'resetExercise', removed: ['veltanor.module3.completed'], to: 'module3.html?devSection=2' },
  // "reset this module"
  { from: 'index.html', item: 'reset', removed: MODULE1_KEYS, to: 'module1.html?devSection=1' },
  { from: 'module1.html?devSection=2', item: 'reset', removed: MODULE1_KEYS, to: 'module1.html?devSection=1' },
  { from: 'module2.html?devSection=2', item: 'reset', removed: ['veltanor.module2.progress.v1', 'veltanor.module2.completed'], to: 'module2.html?devSection=1' },
  { from: 'module3.html', item: 'reset', removed: ['veltanor.module3.section1.completed', 'veltanor.module3.completed'], to: 'module3.html?devSection=1' },
  // "reset all": every learner record and the return address; language, demo flag and other session keys stay.
  {
    from: 'module2.html',
    item: 'resetAll',
    removed: [...MODULE1_KEYS, 'veltanor.module1.section3.misses', 'veltanor.module2.progress.v1', 'veltanor.module2.completed',
      'veltanor.module3.section1.completed', 'veltanor.module3.completed', PLACE],
    removedSession: ['veltanor.about.return'],
    to: 'index.html',
  },
];

// The place of a module page's address: its module and devSection.
function placeOpened(address) {
  const [, module, section] = address.match(/^module(\d)\.html\?devSection=(\d)/);
  return place(Number(module), Number(section));
}

const CONFIRMATIONS = { resetExercise: 'reset this exercise?', reset: 'reset this module?', resetAll: 'reset all module progress?' };

async function seed(page, records) {
  await page.evaluate(({ local, session }) => {
    localStorage.clear();
    sessionStorage.clear();
    for (const [k, v] of Object.entries(local)) localStorage.setItem(k, v);
    for (const [k, v] of Object.entries(session)) sessionStorage.setItem(k, v);
  }, records);
}

const snapshot = (page) => page.evaluate(() => ({
  local: Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)])),
  session: Object.fromEntries(Object.keys(sessionStorage).map((k) => [k, sessionStorage.getItem(k)])),
}));

function without(record, keys) {
  return Object.fromEntries(Object.entries(record).filter(([k]) => !keys.includes(k)));
}

describe('resets', { concurrency: true }, () => {
  test('each confirmed reset removes exactly its keys and opens its page', async () => {
    const { context, page } = await openMenuPage();
    try {
      for (const c of RESET_CASES) {
        const records = storedRecords({ summarySection: c.summarySection === undefined ? 2 : c.summarySection });
        await visit(page, c.from);
        await seed(page, records);
        let asked = null;
        page.once('dialog', (dialog) => { asked = dialog.message(); dialog.accept(); });
        await chooseItem(page, c.item);
        const label = `${c.item} on ${c.from}`;
        assert.equal(asked, CONFIRMATIONS[c.item], label);
        assert.equal(relative(page.url()), c.to, label);
        const expectedLocal = without(records.local, c.removed);
        if (c.summary) expectedLocal[SUMMARY] = c.summary;
        if (c.item !== 'resetAll') expectedLocal[PLACE] = c.place || placeOpened(c.to);
        assert.deepEqual(await snapshot(page), { local: expectedLocal, session: without(records.session, c.removedSession || []) }, label);
      }
    } finally {
      await context.close();
    }
  });

  test('a cancelled reset changes nothing and leaves the panel open', async () => {
    const { context, page } = await openMenuPage();
    try {
      await visit(page, 'module1.html?devSection=2');
      const records = storedRecords();
      await seed(page, records);
      await openPanel(page);
      for (const item of ['resetExercise', 'reset', 'resetAll']) {
        page.once('dialog', (dialog) => dialog.dismiss());
        await page.click(`[data-course-text="${item}"]`);
        await page.waitForTimeout(150);
        assert.equal(relative(page.url()), 'module1.html?devSection=2', item);
        assert.equal(await page.isVisible('.course-menu-panel'), true, item);
        assert.deepEqual(await snapshot(page), records, item);
      }
    } finally {
      await context.close();
    }
  });

  test('with storage refusing removals a reset skips its later steps and still navigates', async () => {
    const refuseRemovals = () => {
      Storage.prototype.removeItem = function () { throw new DOMException('refused', 'SecurityError'); };
    };
    const { context, page } = await openMenuPage({ initScripts: [refuseRemovals] });
    try {
      await visit(page, 'module1.html?devSection=3');
      const records = storedRecords();
      await seed(page, records);
      page.once('dialog', (dialog) => dialog.accept());
      await chooseItem(page, 'resetExercise');
      assert.equal(relative(page.url()), 'module1.html?devSection=3');
      // The list's removal failed first, so the summary was not rewritten either.
      assert.deepEqual(await snapshot(page), records);
      page.once('dialog', (dialog) => dialog.accept());
      await chooseItem(page, 'resetAll');
      assert.equal(relative(page.url()), 'index.html');
    } finally {
      await context.close();
    }
  });
});

// ---- where a restart resumes ----

const PROGRESS2 = 'veltanor.module2.progress.v1';
// What each module's end leaves in storage (Module 1 keeps its lists and drops its summary).
const MODULE1_FINISHED = { [LIST(1)]: '["ant"]', [LIST(2)]: '["ant"]', [LIST(3)]: '["ant"]',
  'veltanor.module1.completed': '1', 'veltanor.module2.unlocked': '1', 'veltanor.module1.section3.misses': '{"total":0,"byWord":{}}' };
const WORDS_BUILT = { ...MODULE1_FINISHED, [PROGRESS2]: '{"section":2}' };
const MODULE2_FINISHED = { ...WORDS_BUILT, 'veltanor.module2.completed': '1' };
const COPYING_DONE = { ...MODULE2_FINISHED, 'veltanor.module3.section1.completed': '1' };
const COURSE_FINISHED = { ...COPYING_DONE, 'veltanor.module3.completed': '1' };

const RESUME_CASES = [
  ['nothing stored', {}, 'module1.html'],
  ['Module 1 under way (its summary picks the section)', { [SUMMARY]: '{"section":2,"completed":["cat"]}' }, 'module1.html'],
  ['Module 1 finished', MODULE1_FINISHED, 'module2.html'],
  ['Module 1 finished and opened again from Module 2', { ...MODULE1_FINISHED, [SUMMARY]: '{"section":1,"completed":["ant"]}' }, 'module2.html'],
  ['Module 2\'s words built', WORDS_BUILT, 'module2.html?devSection=2'],
  ['an unreadable Module 2 record', { ...MODULE1_FINISHED, [PROGRESS2]: '{' }, 'module2.html'],
  ['Module 2 finished', MODULE2_FINISHED, 'module3.html'],
  ['Module 3\'s copying done', COPYING_DONE, 'module3.html?devSection=2'],
  ['the whole course finished: the road begins again', COURSE_FINISHED, 'module1.html'],
  ['the whole course finished and Module 1 under way again', { ...COURSE_FINISHED, [SUMMARY]: '{"section":2,"completed":["cat"]}' }, 'module1.html'],
  ['only the memory section, opened from the menu, finished after Module 2', { ...MODULE2_FINISHED, 'veltanor.module3.completed': '1' }, 'module3.html'],
  ['only the reading section, opened from the menu, finished', { 'veltanor.module2.completed': '1' }, 'module3.html'],
  ['Module 2 unlocked while Module 1 is not finished', { 'veltanor.module2.unlocked': '1' }, 'module1.html'],
  // A second pass: every record of the first is kept, and the noted place says where the child is now.
  ['second pass, in Module 1 (its summary picks the section)', { ...COURSE_FINISHED, [SUMMARY]: '{"section":2,"completed":["cat"]}', [PLACE]: place(1, 2) }, 'module1.html'],
  ['second pass, Module 1 finished again, building words', { ...COURSE_FINISHED, [PLACE]: place(2, 1) }, 'module2.html'],
  ['second pass, reading', { ...COURSE_FINISHED, [PLACE]: place(2, 2) }, 'module2.html?devSection=2'],
  ['second pass, copying', { ...COURSE_FINISHED, [PLACE]: place(3, 1) }, 'module3.html'],
  ['second pass, typing from memory', { ...COURSE_FINISHED, [PLACE]: place(3, 2) }, 'module3.html?devSection=2'],
  ['the course finished twice: Module 1 again', { ...COURSE_FINISHED, [PLACE]: place(1, 1) }, 'module1.html'],
  ['a place before any module is finished', { [PLACE]: place(3, 2) }, 'module3.html?devSection=2'],
  // A place that cannot be read counts as none: the records decide.
  ...['{', '{"module":4,"section":1}', '{"module":2,"section":3}', '{"module":"2","section":1}', '[]', 'null'].map((raw) => [
    `an unusable place ${raw}`, { ...COPYING_DONE, [PLACE]: raw }, 'module3.html?devSection=2']),
];

// A reset, then a restart: back to where the reset sent the child, whatever
// later module is finished or noted as the place.
const RESET_THEN_RESTART = [
  { state: MODULE1_FINISHED, from: 'module1.html?devSection=3', item: 'resetExercise', restart: 'module1.html', section: 3 },
  { state: MODULE1_FINISHED, from: 'module2.html', item: 'reset', restart: 'module2.html' },
  { state: COPYING_DONE, from: 'module1.html', item: 'reset', restart: 'module1.html' },
  { state: WORDS_BUILT, from: 'module2.html', item: 'resetExercise', restart: 'module2.html' },
  { state: MODULE2_FINISHED, from: 'module2.html?devSection=2', item: 'resetExercise', restart: 'module2.html?devSection=2' },
  { state: MODULE2_FINISHED, from: 'module2.html?devSection=2', item: 'reset', restart: 'module2.html' },
  { state: COURSE_FINISHED, from: 'module3.html?devSection=1', item: 'resetExercise', restart: 'module3.html' },
  { state: COURSE_FINISHED, from: 'module3.html?devSection=2', item: 'resetExercise', restart: 'module3.html?devSection=2' },
  { state: COURSE_FINISHED, from: 'module3.html', item: 'reset', restart: 'module3.html' },
  { state: COURSE_FINISHED, from: 'module3.html', item: 'resetAll', restart: 'module1.html' },
  // With a place noted, in the reset's module or in another.
  { state: { ...COURSE_FINISHED, [PLACE]: place(3, 2) }, from: 'module3.html?devSection=2', item: 'reset', restart: 'module3.html' },
  { state: { ...COURSE_FINISHED, [PLACE]: place(2, 1) }, from: 'module2.html?devSection=2', item: 'resetExercise', restart: 'module2.html?devSection=2' },
  { state: { ...COURSE_FINISHED, [PLACE]: place(3, 2) }, from: 'index.html', item: 'reset', restart: 'module1.html' },
  { state: { ...COURSE_FINISHED, [PLACE]: place(3, 1) }, from: 'module1.html', item: 'reset', restart: 'module1.html' },
  { state: { ...COURSE_FINISHED, [SUMMARY]: '{"section":2,"completed":["cat"]}', [PLACE]: place(3, 2) }, from: 'index.html', item: 'resetExercise', restart: 'module1.html', section: 2 },
  { state: { ...COURSE_FINISHED, [PLACE]: place(1, 2) }, from: 'module3.html?devSection=2', item: 'resetExercise', restart: 'module3.html?devSection=2' },
  { state: { ...COURSE_FINISHED, [PLACE]: place(3, 2) }, from: 'module2.html', item: 'reset', restart: 'module2.html' },
  { state: { ...COURSE_FINISHED, [PLACE]: place(3, 2) }, from: 'module3.html', item: 'resetAll', restart: 'module1.html' },
];

describe('where a restart resumes', { concurrency: true }, () => {
  test('the landing page continues in the module reached, never before a finished one', async () => {
    const { context, page } = await openMenuPage();
    try {
      await visit(page, 'index.html');
      for (const [label, local, expected] of RESUME_CASES) {
        await seed(page, { local, session: {} });
        assert.equal(await page.evaluate(() => VelCourse.resumeAddress()), expected, label);
      }
      // Storage that refuses to be read counts as holding nothing.
      await seed(page, { local: COURSE_FINISHED, session: {} });
      assert.equal(await page.evaluate(() => {
        Storage.prototype.getItem = function () { throw new DOMException('refused', 'SecurityError'); };
        return VelCourse.resumeAddress();
      }), 'module1.html', 'storage refusing every read');
    } finally {
      await context.close();
    }
  });

  test('after a reset a restart goes where the reset sent the child', async () => {
    const { context, page } = await openMenuPage();
    try {
      for (const c of RESET_THEN_RESTART) {
        await visit(page, c.from);
        await seed(page, { local: c.state, session: {} });
        page.once('dialog', (dialog) => dialog.accept());
        await chooseItem(page, c.item);
        const label = `${c.item} on ${c.from}`;
        assert.equal(await page.evaluate(() => VelCourse.resumeAddress()), c.restart, label);
        if (c.section) assert.equal(JSON.parse(await page.evaluate((key) => localStorage.getItem(key), SUMMARY)).section, c.section, label);
      }
    } finally {
      await context.close();
    }
  });
});

// ---- about item, language, developer mode ----

describe('about item, language and developer mode', { concurrency: true }, () => {
  test('the about item stores the address to return to; home forgets it', async () => {
    const { context, page } = await openMenuPage();
    try {
      const cases = [
        { from: 'module1.html', summarySection: 2, stored: 'module1.html?devSection=2' },
        { from: 'module1.html', summarySection: null, stored: 'module1.html?devSection=1' },
        { from: 'module1.html?devSection=1', summarySection: 2, stored: 'module1.html?devSection=1' },
        { from: 'module1.html?devSection=0&depth=3', summarySection: 3, stored: 'module1.html?devSection=3&depth=3' },
        { from: 'module2.html?devSection=2', summarySection: 3, stored: 'module2.html?devSection=2' },
        { from: 'index.html', summarySection: 3, stored: 'index.html' },
      ];
      for (const c of cases) {
        await visit(page, c.from);
        await seed(page, storedRecords({ summarySection: c.summarySection }));
        await page.evaluate(() => sessionStorage.removeItem('veltanor.about.return'));
        await chooseItem(page, 'about');
        assert.equal(relative(page.url()), 'about.html');
        const stored = await page.evaluate(() => sessionStorage.getItem('veltanor.about.return'));
        assert.equal(stored, pageUrl(c.stored), c.from);
      }
      await visit(page, 'module3.html');
      await chooseItem(page, 'home');
      assert.equal(relative(page.url()), 'index.html');
      assert.equal(await page.evaluate(() => sessionStorage.getItem('veltanor.about.return')), null);
    } finally {
      await context.close();
    }
  });

  test('in Thai the menu, its home item and its confirmations are Thai, and it relabels on a language change', async () => {
    const { context, page } = await openMenuPage({ locale: 'en-GB' });
    try {
      await visit(page, 'module2.html');
      assert.equal(await page.textContent('[data-course-number="1"]'), '1. play words');
      await page.evaluate(() => VelInterfaceLanguage.set('th'));
      const thai = async () => page.$$eval('.course-menu-panel button', (buttons) => buttons.map((b) => b.textContent));
      const expected = ['1. เล่นคำศัพท์', '2. ตัวอักษรและเสียง', '3. แสดงให้ดู', '4. สร้างคำ', '5. อ่าน — เลือกคำ',
        '6. พิมพ์ — คัดลอก', '7. พิมพ์ — จดจำ', 'เกี่ยวกับ', '\u2302  หน้าหลัก', 'โมดูลก่อนหน้า',
        'รีเซ็ตแบบฝึกหัดนี้', 'รีเซ็ตโมดูลนี้', 'รีเซ็ตทั้งหมด'];
      assert.deepEqual(await thai(), expected);
      assert.equal(await page.getAttribute('.course-menu-button', 'aria-label'), 'เมนู');
      assert.equal(await page.getAttribute('.course-home-button', 'aria-label'), 'หน้าหลัก');

      // A fresh load reads the stored choice when it builds the menu.
      await visit(page, 'module2.html');
      assert.deepEqual(await thai(), expected);
      const asked = [];
      page.on('dialog', (dialog) => { asked.push(dialog.message()); dialog.dismiss(); });
      await openPanel(page);
      for (const item of ['resetExercise', 'reset', 'resetAll']) await page.click(`[data-course-text="${item}"]`);
      await page.waitForTimeout(100);
      assert.deepEqual(asked, ['ต้องการรีเซ็ตแบบฝึกหัดนี้หรือไม่?', 'ต้องการรีเซ็ตโมดูลนี้หรือไม่?',
        'ต้องการรีเซ็ตความคืบหน้าของทุกโมดูลหรือไม่?']);
    } finally {
      await context.close();
    }
  });

  test('developer mode is never on inside the desktop host and only on when arriving from the public site', async () => {
    const siteHost = 'https://www.veltanor.com/';
    const android = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';
    const hostMarker = () => { window.__VELTANOR_HOST__ = {}; };
    const hostOrigin = new URL('development/module2.html', session.site.url.replace('127.0.0.1', 'veltanor.localhost')).href;
    const cases = [
      { label: 'ordinary browser', url: pageUrl('module2.html'), expected: false },
      { label: 'from the public site', url: pageUrl('module2.html'), referer: siteHost, expected: true },
      { label: 'from another site', url: pageUrl('module2.html'), referer: 'https://example.org/', expected: false },
      { label: 'phone from the public site', url: pageUrl('module2.html'), referer: siteHost, userAgent: android, expected: false },
      { label: 'host marker', url: pageUrl('module2.html'), referer: siteHost, initScripts: [hostMarker], expected: false },
      { label: 'host origin', url: hostOrigin, referer: siteHost, expected: false },
    ];
    for (const c of cases) {
      const { context, page } = await openMenuPage({ userAgent: c.userAgent, initScripts: c.initScripts || [] });
      try {
        await page.goto(c.url, { referer: c.referer, waitUntil: 'domcontentloaded' });
        await page.waitForSelector('.course-menu-button');
        assert.equal(await page.evaluate(() => VelCourse.isDevelopment()), c.expected, c.label);
        assert.equal(await page.evaluate(() => document.documentElement.classList.contains('veltanor-native')), false, c.label);
      } finally {
        await context.close();
      }
    }
  });
});
