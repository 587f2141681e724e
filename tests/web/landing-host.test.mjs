// End to end in the real desktop host on a virtual desktop: the web view opens
// the root page, the child passes the microphone gate (with the virtual
// desktop's microphone source), hears the whole introduction with the real
// recordings, says "yes, ready" and arrives in Module 1.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { PAGE_UNTIL, hostProbe, runHostProbe } from './support/host-probe.mjs';

// Runs in the landing page: taps as a child would, waiting as the story does.
const throughTheIntroduction = `${PAGE_UNTIL}
  const byId = (id) => document.getElementById(id);
  const gateShown = !byId('microphoneGate').hidden;
  // The portrait shows once WebKit has decoded it (decode(), off the page's thread).
  await until(() => getComputedStyle(byId('microphoneGatePortrait')).visibility === 'visible', 10000, 'the portrait');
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
  assert.ok(fs.existsSync(hostProbe), `build the host probe first: ${hostProbe}`);
  const { results, output } = await runHostProbe([
    '--expect', '/development/index.html', '--js', throughTheIntroduction,
    '--expect', '/development/module1.html', '--js', inModule1]);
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
