// Module 1 end to end in the real desktop host on a virtual desktop, whose
// PulseAudio microphone plays the course's child voice saying "ant.": Start,
// one card finished by the spoken answer, and its saved list still there after
// the program has been started again on the same profile; and a run of
// captures, one after another, on the microphone's one source; and the
// web process's memory while the child stays after an answer.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { PAGE_UNTIL, hostProbe, runHostProbe } from './support/host-probe.mjs';
import { repoRoot } from './support/paths.mjs';
import { makeTempDir } from './support/index.mjs';
import { makeMicrophoneWav } from './fixtures/module1/module1-page.mjs';

const MODULE1 = 'veltanor://veltanor.localhost/development/module1.html';

// Runs in Module 1: taps Start, taps the ant card during the opening and
// waits for the spoken answer to finish it.
const speakOneCard = `${PAGE_UNTIL}
  await until(() => document.querySelectorAll('#letters > button').length === 26, 20000, 'the board');
  document.getElementById('module1-start-button').click();
  await new Promise((resolve) => setTimeout(resolve, 300));
  const card = document.getElementById('b01');
  card.click();
  let listened = false;
  await until(() => { listened = listened || card.classList.contains('practice-listening'); return listened; }, 20000, 'listening');
  await until(() => card.classList.contains('module1-complete'), 30000, 'the finished card');
  return {
    started: document.body.classList.contains('module1-started'),
    star: !!card.querySelector('.module1-reward'),
    strip: document.getElementById('module1-progress').getAttribute('aria-label'),
    list: localStorage.getItem('veltanor.module1.progress.v1.section.1'),
    summary: localStorage.getItem('veltanor.module1.progress.v1'),
  };`;

const afterRestart = `
  const end = Date.now() + 20000;
  while (document.querySelectorAll('#letters > button').length !== 26 && Date.now() < end) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return {
    list: localStorage.getItem('veltanor.module1.progress.v1.section.1'),
    finished: Array.from(document.querySelectorAll('#letters > button.module1-complete')).map((card) => card.dataset.slug),
    strip: document.getElementById('module1-progress').getAttribute('aria-label'),
  };`;

// Runs in Module 1: counts the captures, the audio contexts they use, and
// the microphone sources and capture nodes they make, taps six cards in turn, each as soon as the one before
// has begun listening (which ends that capture), then ant, and waits for the
// spoken answer to finish it. WebKit frees a microphone source only when it
// collects garbage, so every source made is a pipeline left running.
const capturesInARow = `${PAGE_UNTIL}
  await until(() => document.querySelectorAll('#letters > button').length === 26, 20000, 'the board');
  const made = { sources: [], processors: [], captureNodes: 0 };
  const proto = AudioContext.prototype;
  const makeSource = proto.createMediaStreamSource;
  proto.createMediaStreamSource = function (stream) { made.sources.push(this); return makeSource.call(this, stream); };
  for (const kind of ['createAnalyser', 'createScriptProcessor']) {
    const make = proto[kind];
    proto[kind] = function (...args) { made.captureNodes += 1; return make.apply(this, args); };
  }
  // A capture begins as it links the microphone to its processor.
  const link = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (this instanceof MediaStreamAudioSourceNode && target instanceof ScriptProcessorNode) made.processors.push(target.context);
    return link.call(this, target, ...rest);
  };
  document.getElementById('module1-start-button').click();
  await new Promise((resolve) => setTimeout(resolve, 300));
  const taken = [];
  for (const id of ['b02', 'b03', 'b04', 'b05', 'b06', 'b07']) {
    const captures = made.processors.length;
    const card = document.getElementById(id);
    card.click();
    taken.push(card.classList.contains('module1-operation-active'));
    await until(() => made.processors.length > captures, 20000, 'the capture on ' + id);
  }
  const ant = document.getElementById('b01');
  ant.click();
  await until(() => ant.classList.contains('module1-complete'), 30000, 'ant finished by speaking');
  return {
    taken,
    captures: made.processors.length,
    captureContexts: new Set(made.processors).size,
    sources: made.sources.length,
    captureNodes: made.captureNodes,
  };`;

// The probe's first step waits for the page the program opens by itself.
const fromLanding = ['--expect', '/development/index.html', '--js', 'return {};'];

let dir;

before(async () => {
  dir = makeTempDir('module1-host-');
});

after(() => {
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

function runHost(args, home, microphone) {
  return runHostProbe(args, { desktopOptions: ['--home', home, '--microphone', microphone] }).then(({ results }) => results);
}

test('the real host: a card finished by speaking, its saved list kept across a restart', { timeout: 360000 }, async () => {
  assert.ok(fs.existsSync(hostProbe), `build the host probe first: ${hostProbe}`);
  const microphone = await makeMicrophoneWav(dir, { speaker: 'child', text: 'ant.', repeats: 1, gapSeconds: 0.7 });
  const home = path.join(dir, 'home');
  // The program opens on the landing page; the probe then loads Module 1 in the same web view.
  const first = await runHost([...fromLanding, '--load', MODULE1, '--expect', '/development/module1.html', '--js', speakOneCard], home, microphone);
  assert.equal(first.length, 2);
  assert.deepEqual(first[1], {
    started: true,
    star: true,
    strip: '1 of 26 completed',
    list: '["ant"]',
    summary: '{"section":1,"completed":["ant"]}',
  });
  const second = await runHost([...fromLanding, '--load', MODULE1, '--expect', '/development/module1.html', '--js', afterRestart], home, microphone);
  assert.deepEqual(second[1], { list: '["ant"]', finished: ['ant'], strip: '1 of 26 completed' });
});

test('the real host: seven captures in a row share one context and one microphone source, which still hears', { timeout: 360000 }, async () => {
  const microphone = await makeMicrophoneWav(dir, { speaker: 'child', text: 'ant.', repeats: 1, gapSeconds: 0.7 });
  const home = path.join(dir, 'captures');
  const [, run] = await runHost([...fromLanding, '--load', MODULE1, '--expect', '/development/module1.html', '--js', capturesInARow], home, microphone);
  // One analyser and one processor, kept with the source: WebKit frees nodes
  // only when it collects garbage, so nodes made afresh pile up capture by capture.
  assert.deepEqual(run, { taken: [true, true, true, true, true, true], captures: 7, captureContexts: 1, sources: 1, captureNodes: 2 });
});

// The microphone's stream as the page's source is given it: 48,000 samples a
// second of 32-bit floats, about 0.2 MB/s for each channel.
const STREAM_BYTES_PER_SECOND = 48000 * 4;
const STAY_STEPS = 8;
const STEP_SECONDS = 8;

test('the real host: the microphone source kept after an answer does not pile up the stream while the child stays', { timeout: 360000 }, async (t) => {
  const microphone = await makeMicrophoneWav(dir, { speaker: 'child', text: 'ant.', repeats: 1, gapSeconds: 0.7 });
  const home = path.join(dir, 'staying');
  const stay = `await new Promise((resolve) => setTimeout(resolve, ${STEP_SECONDS * 1000}));
    return { finished: document.querySelectorAll('#letters > button.module1-complete').length };`;
  const staying = Array.from({ length: STAY_STEPS }, () => ['--js', stay]).flat();
  const { results, output } = await runHostProbe(['--within', '300', ...fromLanding, '--load', MODULE1,
    '--expect', '/development/module1.html', '--js', speakOneCard, '--expect', '/development/module1.html', ...staying],
  { desktopOptions: ['--home', home, '--microphone', microphone], launcher: ['node', path.join(repoRoot, 'tests/web/support/probe-memory.mjs')], timeout: 300000 });
  assert.equal(results[1].star, true);
  // The web process's private memory after the answer (step 1) and after
  // each stay that follows it.
  const uss = Object.fromEntries([...output.matchAll(/^web-process-uss: (\d+) (\d+)$/gm)].map((match) => [Number(match[1]), Number(match[2])]));
  const samples = Array.from({ length: STAY_STEPS + 1 }, (_, i) => uss[i + 1]);
  t.diagnostic(`web process USS (kB) after the answer and every ${STEP_SECONDS} s: ${samples.join(' ')}`);
  assert.ok(samples.every(Number.isFinite), `a sample of the web process is missing: ${samples.join(' ')}`);
  // The stream left unread grows the process steadily, by at least a
  // channel's byte rate, so in nearly every stay. What the page and WebKit
  // allocate and free meanwhile moves it in steps, up as often as down (a
  // block of some 45 MB comes and goes): a stay or two, not most of them.
  const steadyGrowth = STREAM_BYTES_PER_SECOND * STEP_SECONDS / 2 / 1024;
  const grewSteadily = samples.slice(1).filter((kb, i) => kb - samples[i] > steadyGrowth).length;
  assert.ok(grewSteadily < STAY_STEPS * 3 / 4,
    `the web process grew by more than ${Math.round(steadyGrowth)} kB in ${grewSteadily} of ${STAY_STEPS} stays of ${STEP_SECONDS} s after the answer: ${samples.join(' ')} kB`);
});
