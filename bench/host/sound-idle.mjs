// Sound delay and idle cost of the desktop host against Debian's Chromium in
// app mode, measured alternately in one run on the virtual desktop.
//
// Press to audible: from a real pointer press (XTest) on Module 1's Start
// button, Module 1 ready and untouched (no debugging session attached, no
// script of the benchmark acting in the page), to its opening recording
// being heard on the speaker, found in a recording of the speaker by its
// loudness envelope (tests/host/speaker.mjs).
//
// Web Audio start() to audible: from a Web Audio buffer source's start() to
// its tone reaching the speaker, found in the same recording of the null
// sink's monitor as the first sample over a threshold after the start time.
// The clock of the recording is tied to the wall clock by the
// earliest-arriving block of samples, so the figure carries the capture path's own small delay, the same
// for both sides. The context has been running a second before the first
// tone, as the page's audio engine is after its first sound; the part of a
// tap before the engine starts a clip is the same in both programs.
//
// Idle: the share of one core that every process of the program uses
// (utime + stime from /proc) over a span with the landing page, then
// Module 1 ready and waiting at its Start button, open and nothing touched.
//
// usage (inside tests/host/virtual-desktop): node sound-idle.mjs BIN-FOLDER [RUNS] [IDLE-SECONDS]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { alternately, freshFolder, printComparison, startChromium } from './chromium.mjs';
import { HOST_WATCH, MODULE1, OPENING, OPENING_MS, openModule1InChromium, startFromMessage } from './module1.mjs';
import { cpuPercent, probeOutput, probeWait, sleep } from './processes.mjs';
import { hostContentOrigin, press } from './screen.mjs';
import { recordSpeaker } from './speaker.mjs';

const bin = process.argv[2];
const runs = Number(process.argv[3] || 5);
const IDLE_SECONDS = Number(process.argv[4] || 10);
const SETTLE_MS = 2000; // after a page's load, before its idle span
const TONES = 5;
const THRESHOLD = 0.1; // the tone's amplitude is 0.5
const LANDING = '/development/index.html';
const scratch = freshFolder();

const PLAY_TONES = `const context = new AudioContext({ latencyHint: 'interactive' });
  await context.resume();
  const rate = context.sampleRate;
  const buffer = context.createBuffer(1, Math.round(rate * 0.15), rate);
  const samples = buffer.getChannelData(0);
  for (let i = 0; i < samples.length; i++) samples[i] = 0.5 * Math.sin(2 * Math.PI * 1000 * i / rate);
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  await pause(1000);
  const starts = [];
  for (let n = 0; n < ${TONES}; n++) {
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    starts.push(performance.timeOrigin + performance.now());
    source.start();
    await pause(700);
  }
  await context.close();
  return { starts };`;

const PRESS_LIMIT_MS = 20000;

// A real press on Start at `start` of the page at `origin` on the screen,
// and how long until the opening is heard; `played` resolves once it has.
async function pressToAudible(origin, start, played) {
  const recording = await recordSpeaker(scratch);
  await sleep(200);
  const pressed = await press(bin, origin, start);
  // A press that missed Start would leave the host's probe waiting for it.
  const answered = await Promise.race([played().then(() => true), sleep(PRESS_LIMIT_MS).then(() => false)]);
  if (!answered) throw new Error('the press on Start had no answer');
  return (await recording.heardAt(OPENING)) - pressed;
}

async function measureHost() {
  const child = spawn(`${bin}/veltanor-host-probe`, ['--page-script', HOST_WATCH,
    '--expect', LANDING, '--js', probeWait(SETTLE_MS),
    '--expect', LANDING, '--js', probeWait(IDLE_SECONDS * 1000 + 500),
    '--expect', LANDING, '--js', PLAY_TONES,
    '--expect', LANDING, '--js', `location.assign(${JSON.stringify(MODULE1.split('/').pop())}); return {};`,
    '--expect-reload', MODULE1, '--after-message', 'module1-ready', '--js', probeWait(SETTLE_MS),
    '--expect', MODULE1, '--js', probeWait(IDLE_SECONDS * 1000 + 500),
    '--expect', MODULE1, '--after-message', 'tapped', '--js', probeWait(OPENING_MS + 1000),
  ], { stdio: ['ignore', 'pipe', 'ignore'] });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const probe = probeOutput(child);
  await probe.result();
  const landingIdle = await cpuPercent(child.pid, IDLE_SECONDS);
  await probe.result();
  const recording = await recordSpeaker(scratch);
  const { starts } = await probe.result();
  const delays = [];
  for (const start of starts) delays.push((await recording.firstOver(start, THRESHOLD)) - start);
  await probe.result();
  const start = startFromMessage(await probe.message('module1-ready'));
  await probe.result();
  const module1Idle = await cpuPercent(child.pid, IDLE_SECONDS);
  await probe.result();
  // Nothing of the probe acts in the page now: its last step waits for the press.
  const pressDelay = await pressToAudible(await hostContentOrigin(bin), start, () => probe.result());
  await exited;
  return { delays, landingIdle, module1Idle, pressDelay };
}

async function measureChromium(siteAddress) {
  const browser = await startChromium(siteAddress, LANDING, 0);
  await browser.detach();
  await sleep(SETTLE_MS);
  const landingIdle = await cpuPercent(browser.child.pid, IDLE_SECONDS);
  const page = await browser.attach(LANDING);
  const recording = await recordSpeaker(scratch);
  const { starts } = await page.evaluate(`(async () => { ${PLAY_TONES} })()`);
  const delays = [];
  for (const start of starts) delays.push((await recording.firstOver(start, THRESHOLD)) - start);
  const start = await openModule1InChromium(page);
  const origin = await browser.contentOrigin();
  await browser.detach();
  await sleep(SETTLE_MS);
  const module1Idle = await cpuPercent(browser.child.pid, IDLE_SECONDS);
  const pressDelay = await pressToAudible(origin, start, () => sleep(OPENING_MS + 1000));
  await browser.stop();
  return { delays, landingIdle, module1Idle, pressDelay };
}

const { host, browser } = await alternately(bin, runs, measureHost, measureChromium);
fs.rmSync(scratch, { recursive: true, force: true });

const figure = (name, unit, value, goal) => ({
  name, unit, goal, host: host.flatMap(value), chromium: browser.flatMap(value),
});
printComparison(`runs: ${runs} each after one untimed, medians (start() over ${TONES} tones a run); ` +
  `idle spans: ${IDLE_SECONDS} s`, [
  figure('press on Start to audible', 'ms', (s) => s.pressDelay, 1),
  figure('Web Audio start() to audible', 'ms', (s) => s.delays),
  figure('idle CPU, landing page', '%', (s) => s.landingIdle, 0.5),
  figure('idle CPU, Module 1 at Start', '%', (s) => s.module1Idle, 0.5),
]);
