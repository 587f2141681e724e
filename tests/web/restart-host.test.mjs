// Closing the program and starting it again, in the real desktop host on a
// virtual desktop with one profile kept across the runs: each start passes the
// landing page's gate and introduction as a child would, and "yes, ready"
// leads into the module the child had reached, and after the whole course into
// Module 1 again; in that second pass, where the child is then, and after a
// reset of Module 1 on the landing page, Module 1. Between the
// runs the module page writes what the child's work there leaves in storage
// (the records and the place the module pages note), instead of playing it
// through. Where each combination of records leads, sections
// included, is checked in Chromium (course-menu.test.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { PAGE_UNTIL, hostProbe, runHostProbe } from './support/host-probe.mjs';
import { makeTempDir } from './support/index.mjs';

const PAGES = 'veltanor://veltanor.localhost/development/';

// Runs in the landing page: through the gate and the story to "yes, ready".
const throughTheIntroduction = `${PAGE_UNTIL}
  const byId = (id) => document.getElementById(id);
  byId('microphoneGateButton').click();
  await until(() => !byId('startButton').disabled, 15000, 'Start');
  byId('startButton').click();
  await until(() => !byId('yesButton').hidden, 10000, 'the question');
  await until(() => { byId('yesButton').click(); return byId('message').textContent === 'yes, ready!'; }, 5000, 'the answer');
  return {};`;

// Runs in the page the introduction led to: where it is, then the records
// that the child's work there leaves behind.
function arrivedThenStore(records) {
  return `
    for (const [key, value] of Object.entries(${JSON.stringify(records)})) {
      if (value === null) localStorage.removeItem(key);
      else localStorage.setItem(key, value);
    }
    return { page: location.href };`;
}

let dir;

before(() => {
  dir = makeTempDir('restart-host-');
});

after(() => {
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

// One start of the program on the kept profile; resolves the address the
// introduction led to.
function startProgram(home, records) {
  const args = ['--expect', '/development/index.html', '--js', throughTheIntroduction,
    '--expect-reload', '', '--js', arrivedThenStore(records)];
  return runHostProbe(args, { desktopOptions: ['--home', home] }).then(({ results }) => results[1] && results[1].page);
}

const slugs = JSON.stringify(['ant', 'boy']);
const PLACE = 'veltanor.module.current.v1';
const place = (module, section) => JSON.stringify({ module, section });
// The end of Module 1: its lists and flags stay, its summary goes.
const MODULE1_END = {
  'veltanor.module1.progress.v1.section.1': slugs, 'veltanor.module1.progress.v1.section.2': slugs,
  'veltanor.module1.progress.v1.section.3': slugs, 'veltanor.module1.completed': '1', 'veltanor.module2.unlocked': '1',
  'veltanor.module1.progress.v1': null, [PLACE]: place(2, 1),
};

// Each start's expected page, and what the child then finishes there.
const STARTS = [
  ['module1.html', MODULE1_END],
  // The end of Module 2: its words built, then its reading done.
  ['module2.html', { 'veltanor.module2.progress.v1': '{"section":2}', 'veltanor.module2.completed': '1', [PLACE]: place(3, 1) }],
  // The end of Module 3, the farewell: the whole course is done.
  ['module3.html', { 'veltanor.module3.section1.completed': '1', 'veltanor.module3.completed': '1', [PLACE]: place(1, 1) }],
  // After the course the road begins again at Module 1, which the child finishes once more.
  ['module1.html', MODULE1_END],
  // The second pass goes on in Module 2, every record of the first kept; the window closes during reading.
  ['module2.html', { [PLACE]: place(2, 2) }],
  ['module2.html?devSection=2', { 'veltanor.module2.completed': '1', [PLACE]: place(3, 1) }],
  ['module3.html', { [PLACE]: place(3, 2) }],
  // "reset this module" on the landing page opens Module 1, closed before its Start.
  'reset Module 1',
  ['module1.html', {}],
];

// One start of the program in which the landing page's menu resets Module 1
// (the confirmation answered OK); resolves the page the reset opened.
function resetModule1FromLanding(home) {
  const reset = `window.confirm = () => true;
    document.querySelector('.course-menu-button').click();
    document.querySelector('.course-menu-panel [data-course-text="reset"]').click();
    return {};`;
  const args = ['--expect', '/development/index.html', '--js', reset, '--expect-reload', '', '--js', 'return { page: location.href };'];
  return runHostProbe(args, { desktopOptions: ['--home', home] }).then(({ results }) => results[1] && results[1].page);
}

test('the real host: every restart continues in the module the child had reached', { timeout: 600000 }, async () => {
  assert.ok(fs.existsSync(hostProbe), `build the host probe first: ${hostProbe}`);
  const home = path.join(dir, 'home');
  for (const start of STARTS) {
    if (start === 'reset Module 1') {
      assert.equal(await resetModule1FromLanding(home), `${PAGES}module1.html?devSection=1`);
      continue;
    }
    const [expected, records] = start;
    assert.equal(await startProgram(home, records), PAGES + expected);
  }
});
