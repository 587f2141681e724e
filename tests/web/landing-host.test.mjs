// End to end in the real desktop host on a virtual desktop: the web view opens
// the root page, the child passes the microphone gate (with the virtual
// desktop's microphone source), hears the whole introduction with the real
// recordings, says "yes, ready" and arrives in Module 1.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { repoRoot } from './support/paths.mjs';

const bin = process.env.VELTANOR_SERVE ? path.dirname(process.env.VELTANOR_SERVE) : path.join(repoRoot, 'build/bin');
const probe = path.join(bin, 'veltanor-host-probe');
const desktop = path.join(repoRoot, 'tests/host/virtual-desktop');

// Runs in the landing page: taps as a child would, waiting as the story does.
const throughTheIntroduction = `
  const until = async (check, ms, what) => {
    const end = Date.now() + ms;
    while (!check()) {
      if (Date.now() > end) throw new Error('timed out waiting for ' + what);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  };
  const byId = (id) => document.getElementById(id);
  const gateShown = !byId('microphoneGate').hidden;
  // The English page's flag offers Thai, in Thai: a text of the page script, read as UTF-8.
  const flagLabel = byId('languageFlag').getAttribute('aria-label');
  byId('microphoneGateButton').click();
  await until(() => !byId('startButton').disabled, 15000, 'Start');
  const startFocused = document.activeElement === byId('startButton');
  const headingAtStart = byId('message').textContent;
  byId('startButton').click();
  await until(() => !byId('yesButton').hidden, 10000, 'the question');
  await until(() => { byId('yesButton').click(); return byId('message').textContent === 'yes, ready!'; }, 5000, 'the answer');
  await until(() => byId('message').textContent === 'sawasdee kh\\u00e2! welcome!', 6000, 'the welcome');
  return {
    gateShown, flagLabel, startFocused, headingAtStart,
    permission: sessionStorage.getItem('veltanor.microphonePermission'),
    menu: !!document.querySelector('.course-menu-button'),
    development: window.VelCourse ? VelCourse.isDevelopment() : null,
  };`;

const inModule1 = `return { href: location.href, permission: sessionStorage.getItem('veltanor.microphonePermission') };`;

test('the real host passes the gate and the introduction into Module 1', { timeout: 180000 }, async () => {
  assert.ok(fs.existsSync(probe), `build the host probe first: ${probe}`);
  const output = await new Promise((resolve, reject) => {
    execFile(desktop, ['--', probe,
      '--expect', '/development/index.html', '--js', throughTheIntroduction,
      '--expect', '/development/module1.html', '--js', inModule1],
    { timeout: 150000 }, (error, stdout, stderr) => {
      if (error) reject(new Error(`${error.message}\n${stdout}\n${stderr}`));
      else resolve(stdout);
    });
  });
  const prefix = 'probe-result: ';
  const results = output.split('\n').filter((line) => line.startsWith(prefix)).map((line) => JSON.parse(line.slice(prefix.length)));
  assert.equal(results.length, 2, output);
  const [landing, module1] = results;
  assert.deepEqual(landing, {
    gateShown: true,
    flagLabel: 'เปลี่ยนเป็นภาษาไทย',
    startFocused: true,
    headingAtStart: 'i go to school',
    permission: 'granted',
    menu: true,
    development: false,
  });
  assert.deepEqual(module1, { href: 'veltanor://veltanor.localhost/development/module1.html', permission: 'granted' });
});
